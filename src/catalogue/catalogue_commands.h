// Handlers of the scanning commands of the catalogue (get_tool_runtime_state, is_tool_installed) and of
// the executables the user chooses for tools (set_tool_path, forget_tool_path).
#pragma once

#include "app/command.h"

namespace orvane {

CommandResult get_tool_runtime_state(const Args& args);
CommandResult is_tool_installed(const Args& args);  // toolId
CommandResult set_tool_path(const Args& args);      // toolId, path: checked with the version probe
CommandResult forget_tool_path_command(const Args& args);  // toolId

}  // namespace orvane
