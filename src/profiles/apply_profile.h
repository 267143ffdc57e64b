// The command apply_tool_profile: checks key, model and route, picks the base URL and runs the tool's
// writer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command.h"
#include "profiles/file_helpers.h"

namespace orvane {

// The files the tool's writer may change (recorded in the change history before it runs).
std::expected<std::vector<fs::path>, std::string> profile_files(std::string_view tool_id);

// Checks the values, records the tool's files in the change history and runs the writer. A file the
// writer cannot edit in place fails the apply ("配置文件有误"), unless `replace_unreadable`: the user chose to
// replace it, and the history keeps the old one.
WriteResult apply_tool_profile(const std::string& tool_id, const std::string& key, const std::string& model,
                               const std::optional<std::string>& route, bool replace_unreadable = false);

// Handler of the command table row: toolId, key, model, route and replace (optional); answers true.
CommandResult apply_tool_profile_command(const Args& args);

}  // namespace orvane
