#include "diagnosis/repair.h"

#include <filesystem>

#include "actions/override_vars.h"
#include "catalogue/catalogue.h"
#include "history/config_history.h"
#include "platform/process.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

// Copies the configuration file to its backup, replacing an older one, then removes it.
std::expected<void, std::string> back_up_and_remove(const fs::path& path, const fs::path& backup) {
  std::error_code ec;
  fs::copy_file(path, backup, fs::copy_options::overwrite_existing, ec);
  if (ec) return std::unexpected("备份失败: " + platform::os_error_text(ec.value()));
  fs::remove(path, ec);
  if (ec) return std::unexpected("重置失败: " + platform::os_error_text(ec.value()));
  return {};
}

std::expected<void, std::string> reset_config(std::string_view tool_id) {
  auto path = config_path(tool_id);
  if (!path) return std::unexpected(path.error());
  std::error_code ec;
  if (!fs::exists(*path, ec)) return {};

  fs::path backup = *path;
  backup += ".orvane-bak";
  // Both files change: the history can bring back the configuration and the backup it replaced.
  return with_config_history({std::string(tool_id), "重置配置", "", ""}, {*path, backup},
                             [&] { return back_up_and_remove(*path, backup); });
}

}  // namespace

std::expected<void, std::string> repair(std::string_view issue_id) {
  if (issue_id.starts_with("env:") || issue_id.starts_with("runtime:"))
    return std::unexpected("仅 Windows 支持");
  if (issue_id.starts_with("config:"))
    return reset_config(issue_id.substr(std::string_view("config:").size()));
  return std::unexpected("未知的修复项");
}

std::vector<std::string> tool_env_conflicts(std::string_view tool_id) {
  std::vector<std::string> names;
  for (std::string_view name : set_in_environment(override_vars_for_tool(tool_id))) names.emplace_back(name);
  return names;
}

}  // namespace orvane
