// Clearing an overriding variable: its definitions in the user's start-up files are commented out, after
// the original lines went to ~/.orvane/repair-backup.txt. System files and launchctl are left alone.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "diagnosis/env_definitions.h"

namespace orvane {

// `line` kept behind "# ", followed by a marker naming Orvane and `date` ("2026-12-16"); a final "\r"
// stays last.
std::string commented_out(std::string_view line, std::string_view date);

// The success text says what changed and that open terminals keep the old value; a definition Orvane
// may not change makes it fail with a text naming the file and line (or the launchctl command), after
// the user's own files were handled. A name outside the overriding variables is "未知的修复项".
std::expected<std::string, std::string> clear_env_variable(std::string_view name, const EnvPlaces& places);

}  // namespace orvane
