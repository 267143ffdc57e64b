/*
 * Dispatches a diagnosed issue key on its prefix to the matching fix and turns the outcome into a
 * sentence for the user, and lists the overriding variables of a tool that are set somewhere. A
 * configuration reset goes through with_config_history, which records both the configuration file
 * and its backup before back_up_and_remove copies and deletes, so the change can be undone.
 * Environment and runtime fixes are handed to clear_env_variable and install_runtime.
 */
#include "diagnosis/repair.h"

#include <algorithm>
#include <filesystem>

#include "actions/override_vars.h"
#include "actions/terminal_script.h"
#include "catalogue/catalogue.h"
#include "diagnosis/env_repair.h"
#include "environment/runtime_install.h"
#include "environment/runtimes.h"
#include "history/config_history.h"
#include "platform/process.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

// Copies the configuration file to its backup, replacing an older one, then removes it.
std::expected<void, std::string> back_up_and_remove(const fs::path& path, const fs::path& backup) {
  std::error_code ec;
  // The copy must succeed before the remove runs, so a failed backup leaves the original file in
  // place.
  fs::copy_file(path, backup, fs::copy_options::overwrite_existing, ec);
  if (ec) return std::unexpected("备份失败: " + platform::os_error_text(ec.value()));
  fs::remove(path, ec);
  if (ec) return std::unexpected("重置失败: " + platform::os_error_text(ec.value()));
  return {};
}

// A configuration path that cannot be resolved is an error; a file that does not exist counts as
// already reset and records no history.
std::expected<void, std::string> reset_config(std::string_view tool_id) {
  auto path = config_path(tool_id);
  if (!path) return std::unexpected(path.error());
  std::error_code ec;
  if (!fs::exists(*path, ec)) return {};

  fs::path backup = *path;
  // The suffix is appended, not swapped for the extension: "settings.json" is backed up as
  // "settings.json.orvane-bak".
  backup += ".orvane-bak";
  // Both files change: the history can bring back the configuration and the backup it replaced.
  return with_config_history({std::string(tool_id), "重置配置", "", ""}, {*path, backup},
                             [&] { return back_up_and_remove(*path, backup); });
}

}  // namespace

std::expected<std::string, std::string> repair(std::string_view issue_id) {
  // The prefix picks the fix and the rest names its subject: "env:FOO" clears FOO, "runtime:node"
  // installs node.
  if (issue_id.starts_with("env:"))
    return clear_env_variable(issue_id.substr(std::string_view("env:").size()), machine_env_places());
  if (issue_id.starts_with("runtime:")) {
    std::string_view id = issue_id.substr(std::string_view("runtime:").size());
    if (auto started = install_runtime(id); !started) return std::unexpected(started.error());
    // install_runtime only succeeds for a runtime that find_runtime knows, so the record exists
    // here.
    const std::string name(find_runtime(id)->name);
    // When scripts run in the current terminal the installer has already finished; otherwise a
    // separate window was only opened.
    if (script_terminal() == ScriptTerminal::current) return name + " 的安装已在当前终端里运行完。";
    return "已打开 " + name + " 的安装窗口，装好后 Orvane 会自动重新检测。";
  }
  if (issue_id.starts_with("config:")) {
    if (auto reset = reset_config(issue_id.substr(std::string_view("config:").size())); !reset)
      return std::unexpected(reset.error());
    return std::string("已重置：原文件备份为同名 .orvane-bak，回工具卡片重新接入即可。");
  }
  return std::unexpected("未知的修复项");
}

std::vector<std::string> tool_env_conflicts(std::string_view tool_id) {
  std::vector<std::string> names;
  // A variable counts only when at least one of its definitions has an empty function; one defined
  // only inside function bodies is not listed.
  for (const VariableDefinitions& variable :
       find_definitions(override_vars_for_tool(tool_id), machine_env_places()))
    if (std::ranges::any_of(variable.definitions, [](const EnvDefinition& d) { return d.function.empty(); }))
      names.push_back(variable.name);
  return names;
}

}  // namespace orvane
