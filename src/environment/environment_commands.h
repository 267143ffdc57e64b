// Handlers of the environment commands: check_environments and install_environment.
#pragma once

#include "app/command.h"

namespace orvane {

CommandResult check_environments(const Args& args);
CommandResult install_environment(const Args& args);  // id

}  // namespace orvane
