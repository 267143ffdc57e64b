// get_app_settings: the build-time settings the page needs (version and endpoints), so that the
// interface keeps no copy of its own.
#pragma once

#include "app/command.h"

namespace orvane {

CommandResult get_app_settings_command(const Args& args);

}  // namespace orvane
