// Repair of a diagnosed issue, and the overriding variables of one tool that are set right now.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Carries out the fix of a diagnosed issue and answers what it did, in a sentence for the user:
// "config:<tool>" copies the tool's configuration file to "<file>.orvane-bak" (replacing an older backup)
// and removes it, a missing file being success; "env:<NAME>" comments out the variable's definitions in
// the user's start-up files (clear_env_variable); "runtime:<id>" runs the runtime's installer in a
// terminal (terminal_script.h) and answers once it has started, or once it has run where scripts run in
// the current terminal. Any other key is "未知的修复项".
std::expected<std::string, std::string> repair(std::string_view issue_id);

// The tool's overriding variables that are defined anywhere (this process, a start-up file, the system
// or launchctl), in family order.
std::vector<std::string> tool_env_conflicts(std::string_view tool_id);

}  // namespace orvane
