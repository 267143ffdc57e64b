// Handlers of the history commands: list_config_history, config_history_diff, restore_config.
#pragma once

#include "app/command.h"

namespace orvane {

// toolId (optional): the entries newest first, each with its files and the route and model before and
// after.
CommandResult list_config_history_command(const Args& args);
// entryId: one unified diff per file of the entry, secret values masked.
CommandResult config_history_diff_command(const Args& args);
// entryId, force (optional boolean): answers true.
CommandResult restore_config_command(const Args& args);

}  // namespace orvane
