/*
 * Runs a change to the user's files between record_before and record_after, so one history entry
 * holds what the files were before and after.
 */
#include "history/config_history.h"

#include "history/history_store.h"

namespace orvane {

WriteResult with_config_history(const HistoryAction& action, const std::vector<fs::path>& files,
                                const std::function<WriteResult()>& change) {
  if (files.empty()) return change();  // nothing that could be put back
  auto entry = record_before(action, files);
  if (!entry) return std::unexpected(entry.error());
  WriteResult result = change();
  // record_after reports nothing, so the caller sees the change's own result.
  record_after(*entry);
  return result;
}

}  // namespace orvane
