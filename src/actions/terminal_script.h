// The two terminal scripts (launch and install) and the procedure that writes one into the user's
// private folder and runs it: in a new terminal window, or in this process's own terminal.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

enum class ScriptKind { launch, install };

// Where this process runs terminal scripts. The window (and the JSON form of orvane-cli) opens a new
// terminal window; orvane-cli's typed commands use the terminal they were typed in.
enum class ScriptTerminal { new_window, current };
void set_script_terminal(ScriptTerminal where);
ScriptTerminal script_terminal();

// `value` between single quotes, each single quote inside written as '\'' so the shell gets it unchanged.
std::string shell_single_quote(std::string_view value);

struct EnvExport {
  std::string name;
  std::string value;
};

// What a launch script does, in the order it does it.
struct LaunchScript {
  std::string working_dir;
  std::vector<std::string_view> unset_vars;
  std::vector<EnvExport> exports;
  std::string command_line;  // the shell words that start the tool
  // The folder where the tool was found when it is not on the app's own PATH (a version manager's folder,
  // for example); put first on PATH so the terminal starts that same tool. Empty: no such line.
  std::string tool_dir = {};
};

// "#!/bin/bash", the self-removal line, cd, an empty line, the profile preamble, PATH (then the tool's own
// folder when there is one), the unset and export lines, then the command followed by "; exec $SHELL"
// (a new window stays open in the user's shell); in the current terminal the command replaces the
// script ("exec " and the command). Every line ends with a line feed.
std::string launch_script_text(const LaunchScript& script, ScriptTerminal where = ScriptTerminal::new_window);
// The install command between banner lines. A new window ends in the user's shell with a line that sends
// them back to the app; in the current terminal the script exits with the install command's status.
std::string install_script_text(std::string_view display_name, std::string_view install_command,
                                ScriptTerminal where = ScriptTerminal::new_window);

// Writes the script (mode 0700) under a fresh, unpredictable name ("orvane_<id>_XXXXXX.command" or
// "orvane_install_<id>_XXXXXX.command") in platform::private_runtime_dir(), then runs it where
// script_terminal() says. A new window is started without waiting. In the current terminal a launch
// script replaces this process (this returns only when that fails) and an install script runs to its end:
// "安装没有完成（退出码 N）" when it fails, and its file is removed. Fails with the kind's texts:
// "创建启动脚本失败: " / "创建安装脚本失败: ", "设置脚本权限失败: ", "启动 Terminal 失败: " / "启动安装失败: ",
// each followed by the system's text.
std::expected<void, std::string> write_and_open_script(ScriptKind kind, std::string_view tool_id,
                                                       const std::string& text);

}  // namespace orvane
