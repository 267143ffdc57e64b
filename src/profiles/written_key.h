// The key a tool's files already hold, where Orvane's writer steps put it: shown masked in the tool
// panel, and given in the clear only when the user asks to keep it.
#pragma once

#include <optional>
#include <string>

#include "app/command.h"
#include "catalogue/tool_record.h"

namespace orvane {

// The first non-empty value found at a place where the record's writer steps write the key (JSON
// members, TOML keys, YAML keys, NAME=VALUE lines); none when the files hold none or cannot be read.
std::optional<std::string> written_key(const ToolRecord& record);

// found_key {toolId, reveal}: null, or {masked, route} with route "relay", "official" or "" as the main
// configuration file names it, and `key` in the clear only when `reveal` is set.
CommandResult found_key_command(const Args& args);

}  // namespace orvane
