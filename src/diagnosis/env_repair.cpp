#include "diagnosis/env_repair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>

#include "actions/override_vars.h"
#include "catalogue/probe.h"
#include "history/config_history.h"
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

// The lines of `text` split at "\n"; the last element is what follows the final "\n" (often empty).
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string_view::npos; start = nl + 1)
    lines.emplace_back(text.substr(start, nl - start));
  lines.emplace_back(text.substr(start));
  return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

// One file to change: its new text and the original lines for the backup.
struct StartupFileEdit {
  std::string new_text;
  std::string backup;
  std::vector<std::string> places;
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

}  // namespace

std::string commented_out(std::string_view line, std::string_view date) {
  const bool cr = line.ends_with('\r');
  if (cr) line.remove_suffix(1);
  return "# " + std::string(line) + "  # Orvane 于 " + std::string(date) + " 注释" + (cr ? "\r" : "");
}

std::expected<std::string, std::string> clear_env_variable(std::string_view name, const EnvPlaces& places) {
  if (std::ranges::find(all_override_vars(), name) == all_override_vars().end())
    return std::unexpected("未知的修复项");
  const std::string n(name);
  std::vector<EnvDefinition> definitions = find_definitions({name}, places).front().definitions;

  const std::string date = local_time("%Y-%m-%d");
  std::map<fs::path, StartupFileEdit> edits;
  std::vector<std::string> left_alone;
  bool in_process = false;
  for (const EnvDefinition& d : definitions) {
    if (d.source == DefinitionSource::process) {
      in_process = true;
    } else if (d.source == DefinitionSource::launchctl) {
      left_alone.push_back("launchctl（请在终端运行 launchctl unsetenv " + n + "）");
    } else if (!d.user_can_change) {
      left_alone.push_back(place_text(d, places));
    } else {
      edits[d.file].places.push_back(place_text(d, places));
    }
  }

  for (auto& [file, edit] : edits) {
    auto text = read_text_file(file);
    if (!text) return std::unexpected("读取失败: " + display_path(file, places.home));
    std::vector<std::string> lines = split_lines(*text);
    for (const EnvDefinition& d : definitions) {
      if (d.source != DefinitionSource::file || d.file != file) continue;
      for (size_t i = d.lines.first; i <= d.lines.last && i <= lines.size(); ++i) {
        edit.backup += lossy_utf8(file.string()) + ":" + std::to_string(i) + ": " + lines[i - 1] + "\n";
        lines[i - 1] = commented_out(lines[i - 1], date);
      }
    }
    edit.new_text = join_lines(lines);
  }

  std::vector<std::string> changed;
  if (!edits.empty()) {
    std::string backup = "# " + local_time("%Y-%m-%d %H:%M:%S") + " Orvane 清除 " + n + "\n";
    std::vector<fs::path> files;
    for (const auto& [file, edit] : edits) {
      backup += edit.backup;
      files.push_back(file);
    }
    auto written = with_config_history({"", "清除环境变量 " + n, "", ""}, files, [&]() -> WriteResult {
      if (auto saved = append_backup(places.home, backup); !saved) return saved;
      for (const auto& [file, edit] : edits)
        if (auto one = write_text_file(file, edit.new_text); !one) return one;
      return {};
    });
    if (!written) return std::unexpected(written.error());
    for (const auto& [file, edit] : edits)
      changed.insert(changed.end(), edit.places.begin(), edit.places.end());
  }

  std::string done;
  if (!changed.empty())
    done = "已注释 " + n + " 的定义（" + joined(changed) + "），原内容已备份到 ~/.orvane/repair-backup.txt。";
  if (!left_alone.empty())
    return std::unexpected(done + n + " 还定义在 " + joined(left_alone) +
                           "，Orvane 不改系统文件，请手动删除或注释后新开终端。");
  if (in_process)
    done += changed.empty() ? n + " 没有写在任何启动文件里，只存在于 Orvane 当前的进程环境中，从桌面重新打开 "
                                  "Orvane 后就没有了。"
                            : "Orvane 当前进程里还有旧值，从桌面重新打开 Orvane 后就没有了。";
  if (done.empty()) return "没有找到 " + n + " 的定义，无需清除。";
  done += "已打开的终端仍保留旧值，请新开一个终端。";
  return done;
}

}  // namespace orvane
