// Clearing an overriding variable: its start-up definitions in the user's files (and the files they
// source) are taken out in a form that keeps each file's syntax, after the original lines went to
// ~/.orvane/repair-backup.txt. System files and launchctl are left alone.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "diagnosis/env_definitions.h"

namespace orvane {

// No file is written when an edited file would fail a syntax check its original passed. After the
// edits the user's login shell is asked what a new terminal has: the success text says what changed
// and what that shell shows; a definition Orvane may not change, or a variable the new shell still has,
// makes it fail with a text naming where it comes from (after the user's own files were handled). A
// name outside the overriding variables is "未知的修复项".
std::expected<std::string, std::string> clear_env_variable(std::string_view name, const EnvPlaces& places);

}  // namespace orvane
