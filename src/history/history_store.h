// The history entries on disk: one folder per tool under Orvane's data folder (0700), two files per
// entry (0600): "<id>.json", written before the change, and "<id>.after.json", written once the change
// has ended. An entry without its after file is one whose change never finished.
//
// Entries are not flushed to disk with fsync: that alone would make an apply of one file about 1.6 times
// slower. A process that dies keeps what it wrote; a power cut moments after an apply may lose the entry,
// never the user's file, which the writers flush themselves.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/config_history.h"

namespace orvane {

inline constexpr std::size_t kHistoryKeptPerTool = 50;

// What one path held at one moment.
struct FileSnapshot {
  std::optional<std::string> bytes;  // none: no file there
  unsigned mode = 0;                 // permission bits; 0 when absent
  bool operator==(const FileSnapshot&) const = default;
};

struct HistoryFile {
  fs::path path;
  FileSnapshot before;
  std::optional<FileSnapshot> after;  // none while the change has not ended
  std::string after_hash;             // SHA-256 of the bytes written, "absent", or "" while unknown
};

struct HistoryEntry {
  std::string id;
  std::int64_t time_us = 0;  // microseconds since the epoch
  HistoryAction action;
  std::vector<HistoryFile> files;
  bool complete() const {
    return !files.empty() && files.front().after.has_value();
  }
};

// The file at `path` now (symlinks followed; anything but a regular file counts as absent); "读取失败: ..."
// when it exists but cannot be read.
std::expected<FileSnapshot, std::string> read_snapshot(const fs::path& path);
// "absent" for a missing file, else the SHA-256 of its bytes.
std::string snapshot_hash(const FileSnapshot& snapshot);

// A new entry for `action` stamped now, with each file's before state read from disk.
std::expected<HistoryEntry, std::string> begin_entry(const HistoryAction& action,
                                                     const std::vector<fs::path>& files);
// Writes the entry's record; "记录历史失败: ..." on any failure.
WriteResult save_record(const HistoryEntry& entry);
// Writes the after states of a finished entry (an entry whose after file is lost counts as unfinished,
// which restore handles safely).
WriteResult save_after(const HistoryEntry& entry);
// Removes the entry's files; failures are ignored.
void remove_entry(const HistoryEntry& entry);
// Removes the entries of `tool_id` beyond the newest `keep`.
void prune_entries(const std::string& tool_id, std::size_t keep);

// Entries, newest first: of one tool, or of all when `tool_id` is none. Unreadable ones are skipped.
std::vector<HistoryEntry> load_entries(const std::optional<std::string>& tool_id);
// The entry with this id; "找不到该历史记录" when there is none.
std::expected<HistoryEntry, std::string> load_entry(std::string_view id);

// "2026-12-16 17:01:45" in local time.
std::string local_time_text(std::int64_t time_us);

}  // namespace orvane
