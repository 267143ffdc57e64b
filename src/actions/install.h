// One-click install: a download page, or a package-manager command run in a terminal window.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct InstallAction {
  enum class Kind { command, page };
  Kind kind;
  std::string value;  // the install command line, or the page's address
};

// From the tool's record (exact, case-sensitive id, listed or not); none for any other id.
std::optional<InstallAction> install_action(std::string_view tool_id);

// Opens the download page, or writes and runs an install script (terminal_script.h). "不支持的工具" for an id
// without an install action.
std::expected<void, std::string> run_tool_install_action(std::string_view tool_id);

// Removal exists only in the Windows build: always "仅 Windows 支持", nothing is touched.
std::expected<void, std::string> uninstall_tool(std::string_view tool_id);

}  // namespace orvane
