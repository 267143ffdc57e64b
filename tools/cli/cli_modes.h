// Human-readable modes of orvane-cli that are not commands of the command table.
#pragma once

#include <optional>
#include <string>

namespace orvane::cli {

// Runs the mode named `name` with its one optional argument if there is such a mode and sets `exit_code`;
// false when `name` is not a mode.
bool run_human_mode(const std::string& name, const std::optional<std::string>& argument, int& exit_code);

}  // namespace orvane::cli
