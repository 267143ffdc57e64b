#include "actions/install.h"

#include "actions/terminal_script.h"
#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "catalogue/tool_records.h"
#include "platform/opener.h"

namespace orvane {

namespace {

std::string npm(std::string_view package) {
  return "npm install -g " + std::string(package) + "@latest --registry " + settings::npm_registry_mirror;
}

std::string pip(std::string_view package) {
  return "python3 -m pip install -U " + std::string(package) + " -i " + settings::pypi_mirror;
}

std::string go_install(std::string_view module) {
  return std::string("GOPROXY=") + settings::go_proxy_mirror + ",direct go install " + std::string(module) + "@latest";
}

}  // namespace

std::optional<InstallAction> install_action(std::string_view tool_id) {
  const ToolRecord* record = find_record(tool_id);
  if (!record) return std::nullopt;
  using enum InstallAction::Kind;
  const std::string_view package = record->install.package;
  switch (record->install.kind) {
    case Install::Kind::none:
      return std::nullopt;
    case Install::Kind::npm:
      return InstallAction{command, npm(package)};
    case Install::Kind::pip:
      return InstallAction{command, pip(package)};
    case Install::Kind::cargo:
      return InstallAction{command, "cargo install " + std::string(package)};
    case Install::Kind::go:
      return InstallAction{command, go_install(package)};
    case Install::Kind::page:
      return InstallAction{page, std::string(package)};
  }
  return std::nullopt;
}

std::expected<void, std::string> run_tool_install_action(std::string_view tool_id) {
  std::optional<InstallAction> action = install_action(tool_id);
  if (!action) return std::unexpected("不支持的工具");
  if (action->kind == InstallAction::Kind::page) {
    if (auto opened = platform::open_with_default(action->value); !opened)
      return std::unexpected("打开下载页面失败: " + opened.error());
    return {};
  }
  return write_and_open_script(ScriptKind::install, tool_id,
                               install_script_text(tool_display_name(tool_id), action->value, script_terminal()));
}

std::expected<void, std::string> uninstall_tool(std::string_view) {
  return std::unexpected("仅 Windows 支持");
}

}  // namespace orvane
