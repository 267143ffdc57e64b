#include "diagnosis/env_repair.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <future>
#include <map>

#include "actions/override_vars.h"
#include "catalogue/probe.h"
#include "diagnosis/env_edit.h"
#include "diagnosis/login_shell.h"
#include "diagnosis/syntax_check.h"
#include "history/config_history.h"
#include "history/secret_mask.h"
#include "platform/process.h"

namespace orvane {

namespace {

std::string local_time(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, format, &tm));
}

// One start-up file to change: its new text, the original lines for the backup, and the shells whose
// syntax check it must still pass.
struct StartupFileChange {
  fs::path path;
  std::string new_text;
  std::string backup;
  std::vector<std::string> places;
  std::vector<std::string> shells;
};

// Appends to ~/.orvane/repair-backup.txt, a regular file of the user's alone (folder 0700, file 0600).
std::expected<void, std::string> append_backup(const fs::path& home, std::string_view text) {
  const fs::path dir = home / ".orvane";
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return platform::os_failure("备份失败: ", errno);
  const fs::path file = dir / "repair-backup.txt";
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return platform::os_failure("备份失败: ", errno);
  struct stat st;
  int error = 0;
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = EINVAL;
  else if (::fchmod(fd, 0600) != 0)
    error = errno;
  for (std::string_view rest = text; error == 0 && !rest.empty();) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      error = errno ? errno : EIO;
    else
      rest.remove_prefix(static_cast<size_t>(n));
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  ::close(fd);
  if (error != 0) return platform::os_failure("备份失败: ", error);
  return {};
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : "、") + item;
  return out;
}

// A refusal naming the file and the shell's complaint when an edited file no longer passes a syntax check
// its original passed; the edited text is checked as a scratch file of the same name.
std::expected<void, std::string> check_change(const StartupFileChange& change, const EnvPlaces& places) {
  std::string folder = (fs::temp_directory_path() / "orvane-check-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return {};
  const fs::path scratch = fs::path(folder) / change.path.filename();
  std::expected<void, std::string> verdict;
  // A scratch copy in a private folder, removed below: written without the durability of a user's file.
  std::ofstream copy(scratch, std::ios::binary);
  if (copy.write(change.new_text.data(), static_cast<std::streamsize>(change.new_text.size())) && copy.flush()) {
    for (const std::string& shell : change.shells) {
      auto after = check_syntax(shell, scratch);
      if (!after || after->passes) continue;
      // The original is read only now: a file the shell already rejects is no edit's fault.
      if (auto before = check_syntax(shell, change.path); !before || !before->passes) continue;
      verdict = std::unexpected("未做任何修改：改动后的 " + display_path(change.path, places.home) + " 通不过 " + shell +
                                " 的语法检查（" + after->message + "），为免新开的终端出错没有写入。请手动注释 " +
                                joined(change.places) + " 后新开终端。");
      break;
    }
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return verdict;
}

}  // namespace

std::expected<std::string, std::string> clear_env_variable(std::string_view name, const EnvPlaces& places) {
  if (std::ranges::find(all_override_vars(), name) == all_override_vars().end())
    return std::unexpected("未知的修复项");
  const std::string n(name);
  const std::string date = local_time("%Y-%m-%d");
  std::vector<StartupFileChange> changes;
  std::vector<std::string> left_alone, secrets;
  for_each_startup_file(places, {name}, [&](const StartupFile& file, std::string_view bytes, const StartupScan& scan) {
    std::vector<Assignment> removed;
    std::vector<std::string> where;
    for (const Assignment& a : scan.assignments) {
      if (!a.function.empty()) continue;  // set only when the function is called: no start-up definition
      EnvDefinition d{DefinitionSource::file, file.path, file.syntax, a.lines, false, {}};
      if (file.system || ::access(file.path.c_str(), W_OK) != 0) {
        left_alone.push_back(place_text(d, places));
        continue;
      }
      where.push_back(place_text(d, places));
      removed.push_back(a);
      if (is_secret_name(n) && !a.value.empty()) secrets.push_back(a.value);
    }
    if (removed.empty()) return;
    StartupEdit edit = edit_startup_text(bytes, removed, file.syntax, date, lossy_utf8(file.path.string()));
    changes.push_back({file.path, std::move(edit.text), std::move(edit.backup), std::move(where), file.shells});
  });
  if (platform::launchctl_getenv(name, places.flavour))
    left_alone.push_back("launchctl（请在终端运行 launchctl unsetenv " + n + "）");
  const char* in_process_value = std::getenv(n.c_str());
  const bool in_process = in_process_value && is_valid_utf8(in_process_value);

  std::vector<std::string> changed;
  if (!changes.empty()) {
    // The shells check the edited files (most of a repair's time on a big file) while the history keeps
    // the originals; nothing is written before they pass, and an entry that changed nothing is dropped.
    auto checked = std::async(std::launch::async, [&]() -> WriteResult {
      for (const StartupFileChange& change : changes)
        if (auto one = check_change(change, places); !one) return one;
      return {};
    });
    std::string backup = "# " + local_time("%Y-%m-%d %H:%M:%S") + " Orvane 清除 " + n + "\n";
    std::vector<fs::path> files;
    for (const StartupFileChange& change : changes) {
      backup += change.backup;
      files.push_back(change.path);
    }
    HistoryAction action{"", "清除环境变量 " + n, "", "", secrets};
    auto written = with_config_history(action, files, [&]() -> WriteResult {
      if (auto verdict = checked.get(); !verdict) return verdict;
      if (auto saved = append_backup(places.home, backup); !saved) return saved;
      for (StartupFileChange& change : changes) {
        if (auto one = write_keeping_links(change.path, change.new_text); !one) return one;
        std::string().swap(change.new_text);  // a start-up file may be tens of megabytes
      }
      return {};
    });
    if (!written) return std::unexpected(written.error());
    for (const StartupFileChange& change : changes) changed.insert(changed.end(), change.places.begin(), change.places.end());
  }

  // What a new terminal has now decides the answer.
  const auto shell = login_shell_variables({name});
  const bool shell_has = shell && shell->contains(n);
  std::string done;
  if (!changed.empty())
    done = "已注释 " + n + " 的定义（" + joined(changed) + "），原内容已备份到 ~/.orvane/repair-backup.txt。";
  if (!left_alone.empty())
    return std::unexpected(done + n + " 还定义在 " + joined(left_alone) + "，Orvane 不改系统文件，请手动删除或注释后新开终端。");
  if (shell_has)
    return std::unexpected(done + "新开的终端里仍有 " + n + "，但 Orvane 没找到设置它的地方（可能来自 eval、其他程序或系统配置），请手动查找后删除。");
  if (changed.empty() && !in_process) return "没有找到 " + n + " 的定义，无需清除。";
  if (in_process)
    done += changed.empty() ? n + " 没有写在任何启动文件里，只存在于 Orvane 当前的进程环境中，从桌面重新打开 Orvane "
                                  "后就没有了。"
                            : "Orvane 当前进程里还有旧值，从桌面重新打开 Orvane 后就没有了。";
  done += shell ? "新开的终端里已经没有 " + n + " 了；" : std::string("（没能在 5 秒内向登录 shell 确认新终端的情况。）");
  done += "已打开的终端仍保留旧值，请新开一个终端。";
  return done;
}

}  // namespace orvane
