#include "history/restore_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "history/config_history.h"
#include "history/history_store.h"
#include "history/history_summary.h"
#include "platform/process.h"

namespace orvane {
namespace {

// What Orvane last left at `path`: the hash written by the newest entry that holds the path (later
// entries of any tool count, as tools share files). An entry whose change never finished left nothing
// known, so the file must still hold what it held before that change.
std::string last_written_hash(const fs::path& path, const std::vector<HistoryEntry>& newest_first) {
  for (const HistoryEntry& entry : newest_first)
    for (const HistoryFile& file : entry.files)
      if (file.path == path) return entry.complete() ? file.after_hash : snapshot_hash(file.before);
  return "";
}

// Paths whose content someone else changed after Orvane's last write.
std::vector<std::string> changed_since(const HistoryEntry& entry) {
  const std::vector<HistoryEntry> all = load_entries(std::nullopt);
  std::vector<std::string> changed;
  for (const HistoryFile& file : entry.files) {
    auto now = read_snapshot(file.path);
    if (!now || snapshot_hash(*now) != last_written_hash(file.path, all))
      changed.push_back(file.path.string());
  }
  return changed;
}

WriteResult put_back(const HistoryFile& file) {
  if (!file.before.bytes) {
    // The writers replace a symlink's target, so the target goes and the link stays, as it was. Only a
    // regular file is removed: anything else in its place is not a file a change made.
    std::error_code ec;
    fs::path target = fs::weakly_canonical(file.path, ec);
    struct stat st;
    if (ec || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (::unlink(target.c_str()) != 0 && errno != ENOENT)
      return std::unexpected("删除失败: " + platform::os_error_text(errno));
    return {};
  }
  if (auto written = write_text_file(file.path, *file.before.bytes); !written) return written;
  if (::chmod(file.path.c_str(), file.before.mode) != 0)
    return std::unexpected("写入失败: " + platform::os_error_text(errno));
  return {};
}

}  // namespace

WriteResult restore_config(std::string_view entry_id, bool force) {
  auto entry = load_entry(entry_id);
  if (!entry) return std::unexpected(entry.error());
  if (!force) {
    std::vector<std::string> changed = changed_since(*entry);
    if (!changed.empty()) {
      std::string text(kChangedSinceText);
      for (std::size_t i = 0; i < changed.size(); ++i) text += (i ? "、" : "") + changed[i];
      return std::unexpected(text);
    }
  }
  std::vector<fs::path> paths;
  for (const HistoryFile& file : entry->files) paths.push_back(file.path);
  ProfileSummary restored = summarise_entry(*entry, false);
  HistoryAction action{entry->action.tool_id, "恢复到 " + local_time_text(entry->time_us), restored.model,
                       restored.route};
  return with_config_history(action, paths, [&]() -> WriteResult {
    for (const HistoryFile& file : entry->files)
      if (auto done = put_back(file); !done) return done;
    return {};
  });
}

}  // namespace orvane
