#include "history/history_summary.h"

#include "catalogue/catalogue.h"
#include "catalogue/tool_config.h"

namespace orvane {

ProfileSummary summarise_entry(const HistoryEntry& entry, bool after) {
  if (entry.action.tool_id.empty() || entry.files.empty()) return {};
  const HistoryFile* main = &entry.files.front();
  if (auto path = config_path(entry.action.tool_id))
    for (const HistoryFile& file : entry.files)
      if (file.path == *path) main = &file;
  std::optional<std::string> bytes = main->before.bytes;
  if (after) bytes = main->after ? main->after->bytes : std::nullopt;
  if (!bytes) return {};
  ProfileSummary summary;
  if (auto route = recognise_route(*bytes)) summary.route = *route == Route::relay ? "relay" : "official";
  summary.model = read_model(entry.action.tool_id, *bytes).value_or("");
  return summary;
}

}  // namespace orvane
