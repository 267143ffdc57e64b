#include "history/config_history.h"

#include "history/history_store.h"

namespace orvane {

WriteResult with_config_history(const HistoryAction& action, const std::vector<fs::path>& files,
                                const std::function<WriteResult()>& change) {
  if (files.empty()) return change();  // nothing that could be put back
  auto entry = begin_entry(action, files);
  if (!entry) return std::unexpected(entry.error());
  if (auto saved = save_record(*entry); !saved) return saved;

  WriteResult result = change();

  bool touched = false;
  for (HistoryFile& file : entry->files) {
    // A file we cannot read back is recorded as unknown, so a restore treats it as changed since.
    auto after = read_snapshot(file.path);
    file.after = after.value_or(FileSnapshot{});
    file.after_hash = after ? snapshot_hash(*after) : "unreadable";
    touched = touched || !after || *after != file.before;
  }
  if (!result && !touched) {
    remove_entry(*entry);
  } else {
    (void)save_after(*entry);  // without it the entry counts as unfinished, which restore handles
    prune_entries(action.tool_id, kHistoryKeptPerTool);
  }
  return result;
}

}  // namespace orvane
