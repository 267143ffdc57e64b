// Running a terminal script in a new, visible terminal window.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "platform/flavour.h"

namespace orvane::platform {

// Starts the terminal and returns without waiting. macOS opens the ".command" file in Terminal; Linux
// uses the first terminal program of linux_terminals() found on PATH and fails with a Chinese text
// naming them when there is none. Otherwise fails with the system's text when it cannot be started.
std::expected<void, std::string> run_in_terminal(const std::filesystem::path& script,
                                                 Flavour flavour = current_flavour());

// Whether run_in_terminal can show a window: always on macOS; on Linux when a display is set (DISPLAY or
// WAYLAND_DISPLAY) and one of linux_terminals() is on PATH.
bool can_open_terminal_window(Flavour flavour = current_flavour());

}  // namespace orvane::platform
