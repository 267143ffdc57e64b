// Installing a runtime in a visible terminal: Homebrew on macOS; on Linux the distribution's package
// manager, and for Node.js (which distributions ship too old) the official build, checked against its
// published SHA-256 sums and unpacked into ~/.local.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/flavour.h"

namespace orvane {

// The shell text that installs or upgrades the runtime; none for an id that cannot be installed.
std::optional<std::string> runtime_install_command(std::string_view id, platform::Flavour flavour);

// Writes and opens "orvane_install_<id>.command" and answers once the terminal has started: the failure
// texts of the install script, or "该项无需或无法自动安装" for ids other than node, python, rust and go.
std::expected<void, std::string> install_runtime(std::string_view id);

}  // namespace orvane
