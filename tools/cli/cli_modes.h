// Modes of orvane-cli that are not commands of the command table: status, verify, --help, --version.
#pragma once

#include <optional>
#include <string>

namespace orvane::cli {

// The first line of the help, also printed when the arguments do not fit.
std::string usage_text();

// Runs the mode named `name` with its one optional argument if there is such a mode and sets `exit_code`;
// false when `name` is not a mode.
bool run_human_mode(const std::string& name, const std::optional<std::string>& argument, int& exit_code);

}  // namespace orvane::cli
