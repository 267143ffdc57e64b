#include "actions/terminal_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/private_dir.h"
#include "platform/process.h"
#include "platform/terminal.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view profile_preamble =
    "test -f ~/.zshrc && source ~/.zshrc\n"
    "test -f ~/.bash_profile && source ~/.bash_profile\n"
    "test -f ~/.profile && source ~/.profile\n";

constexpr std::string_view launch_path_line =
    "export "
    "PATH=\"/opt/homebrew/bin:/usr/local/bin:/opt/homebrew/sbin:$HOME/.local/bin:$HOME/.npm-global/bin:"
    "$HOME/.bun/bin:$HOME/.cargo/bin:$PATH\"\n";

constexpr std::string_view install_path_line =
    "export PATH=\"/opt/homebrew/bin:/usr/local/bin:$HOME/.local/bin:$HOME/.npm-global/bin:$HOME/.cargo/bin:"
    "$PATH\"\n";

// An echo line with the rule text: 44 equals signs.
const std::string rule_echo = "echo \"" + std::string(44, '=') + "\"\n";

struct KindTexts {
  std::string_view file_prefix;
  std::string_view write_failed;
  std::string_view start_failed;
};

KindTexts texts_of(ScriptKind kind) {
  if (kind == ScriptKind::launch) return {"orvane_", "创建启动脚本失败: ", "启动 Terminal 失败: "};
  return {"orvane_install_", "创建安装脚本失败: ", "启动安装失败: "};
}

ScriptTerminal chosen_terminal = ScriptTerminal::new_window;

std::string with(std::string_view prefix, const std::string& text) {
  return std::string(prefix) + text;
}

// Creates "<prefix><id>_XXXXXX.command" in the user's private folder: a fresh name nobody can guess or
// take first, created with O_EXCL, so the script never exists half-written or with a wider mode.
std::expected<fs::path, std::string> write_script_file(std::string_view tool_id, const std::string& text,
                                                       const KindTexts& texts) {
  auto dir = platform::private_runtime_dir();
  if (!dir) return std::unexpected(with(texts.write_failed, dir.error()));
  constexpr std::string_view extension = ".command";
  std::string path =
      (*dir / (std::string(texts.file_prefix) + std::string(tool_id) + "_XXXXXX" + std::string(extension)))
          .string();
  int fd = mkstemps(path.data(), static_cast<int>(extension.size()));
  if (fd < 0) return std::unexpected(with(texts.write_failed, platform::os_error_text(errno)));
  auto fail = [&](std::string_view prefix, int error) {
    close(fd);
    unlink(path.c_str());
    return std::unexpected(with(prefix, platform::os_error_text(error)));
  };
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(texts.write_failed, errno);
    done += static_cast<size_t>(n);
  }
  if (fchmod(fd, 0700) != 0) return fail("设置脚本权限失败: ", errno);
  if (close(fd) != 0) {
    int error = errno;
    unlink(path.c_str());
    return std::unexpected(with(texts.write_failed, platform::os_error_text(error)));
  }
  return fs::path(path);
}

// The script run by bash in this process's own terminal: a launch replaces this process, an install is
// waited for.
std::expected<void, std::string> run_in_current_terminal(ScriptKind kind, const fs::path& script,
                                                         const KindTexts& texts) {
  const std::vector<std::string> argv = {"/bin/bash", script.string()};
  if (kind == ScriptKind::launch) return std::unexpected(with("启动失败: ", platform::exec_replacing(argv)));
  auto status = platform::run_attached(argv);
  std::error_code ignored;
  fs::remove(script, ignored);
  if (!status) return std::unexpected(with(texts.start_failed, status.error()));
  if (*status != 0) return std::unexpected("安装没有完成（退出码 " + std::to_string(*status) + "）");
  return {};
}

}  // namespace

void set_script_terminal(ScriptTerminal where) {
  chosen_terminal = where;
}

ScriptTerminal script_terminal() {
  return chosen_terminal;
}

std::string shell_single_quote(std::string_view value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += "'";
  return out;
}

std::string launch_script_text(const LaunchScript& script, ScriptTerminal where) {
  std::string text = "#!/bin/bash\n";
  // The script can carry an API key; it removes its own file at once (bash keeps reading the open file).
  text += "rm -f -- \"$0\"\n";
  text += "cd " + shell_single_quote(script.working_dir) + "\n";
  text += "\n";
  text += profile_preamble;
  text += launch_path_line;
  if (!script.tool_dir.empty()) text += "export PATH=" + shell_single_quote(script.tool_dir) + ":\"$PATH\"\n";
  for (std::string_view name : script.unset_vars) text += "unset " + std::string(name) + " 2>/dev/null\n";
  for (const EnvExport& e : script.exports)
    text += "export " + e.name + "=" + shell_single_quote(e.value) + "\n";
  if (where == ScriptTerminal::current) return text + "exec " + script.command_line + "\n";
  return text + script.command_line + "; exec $SHELL\n";
}

std::string install_script_text(std::string_view display_name, std::string_view install_command,
                                ScriptTerminal where) {
  std::string text = "#!/bin/bash\n";
  text += profile_preamble;
  text += install_path_line;
  text += rule_echo;
  text += "echo \"正在安装：" + std::string(display_name) + "\"\n";
  text += rule_echo;
  text += "echo\n";
  text += std::string(install_command) + "\n";
  if (where == ScriptTerminal::current) return text + "status=$?\necho\nexit $status\n";
  text += "echo\n";
  text += rule_echo;
  text += "echo \"安装流程结束。关闭本窗口，回 Orvane 点「刷新」。\"\n";
  text += rule_echo;
  text += "exec $SHELL\n";
  return text;
}

std::expected<void, std::string> write_and_open_script(ScriptKind kind, std::string_view tool_id,
                                                       const std::string& text) {
  const KindTexts texts = texts_of(kind);
  auto path = write_script_file(tool_id, text, texts);
  if (!path) return std::unexpected(path.error());
  if (chosen_terminal == ScriptTerminal::current) return run_in_current_terminal(kind, *path, texts);
  if (auto started = platform::run_in_terminal(*path); !started)
    return std::unexpected(with(texts.start_failed, started.error()));
  return {};
}

}  // namespace orvane
