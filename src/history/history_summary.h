// The route and model a history entry's tool file named before and after its change, for the list; read
// when the entry is recorded, so the list never reads file contents.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "history/history_store.h"

namespace orvane {

// The tool's main configuration file among `paths` (its own configuration file, else the first).
std::size_t main_file_index(const std::string& tool_id, const std::vector<fs::path>& paths);

// The route and model `bytes` name for the tool; empty for no tool or no file.
ProfileSummary summarise_content(const std::string& tool_id, const std::optional<std::string>& bytes);

}  // namespace orvane
