// The history entries on disk: one folder per tool under Orvane's data folder (0700) holding a small
// index of its entries ("index.json", the newest first: what was done, the files with the SHA-256 and
// mode they held before and after, the route and model before and after) and the contents those hashes
// name, each kept once (history_objects.h). Listing reads the index alone; a restore reads the contents
// of its one entry. Writers of one tool's history take turns on a lock file in its folder; the index is
// replaced whole through a temporary file, so a reader sees one version or the next. Folders of the
// first layout (a record with the contents in base64 per entry) are converted once, on first use.
//
// Nothing is flushed to disk with fsync: that alone would make an apply of one file about 1.6 times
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

// What one path holds at one moment, read from disk.
struct FileSnapshot {
  std::optional<std::string> bytes;  // none: no file there
  unsigned mode = 0;                 // permission bits; 0 when absent
  bool operator==(const FileSnapshot&) const = default;
};

// What an entry keeps of one path at one moment.
struct StoredState {
  std::string hash = "absent";  // SHA-256 of the bytes, "absent" (no file) or "unreadable"
  unsigned mode = 0;
  bool operator==(const StoredState&) const = default;
};

struct HistoryFile {
  fs::path path;
  StoredState before;
  std::optional<StoredState> after;  // none while the change has not ended
};

// The route and model a tool's main configuration file named.
struct ProfileSummary {
  std::string route;  // "relay", "official" or "" when not recognised
  std::string model;  // "" when the file names none
  bool broken = false;  // the file does not parse
  bool operator==(const ProfileSummary&) const = default;
};

struct HistoryEntry {
  std::string id;
  std::int64_t time_us = 0;  // microseconds since the epoch
  HistoryAction action;
  std::vector<HistoryFile> files;
  ProfileSummary summary_before, summary_after;
  bool complete() const { return !files.empty() && files.front().after.has_value(); }
};

// The file at `path` now (symlinks followed; anything but a regular file counts as absent); "读取失败: ..."
// when it exists but cannot be read.
std::expected<FileSnapshot, std::string> read_snapshot(const fs::path& path);
// "absent" for a missing file, else the SHA-256 of its bytes.
std::string snapshot_hash(const FileSnapshot& snapshot);

// A new entry for `action` stamped now: each file's content kept and the entry put in its tool's index.
// "记录历史失败: ..." on any failure, with nothing left behind.
std::expected<HistoryEntry, std::string> record_before(const HistoryAction& action, const std::vector<fs::path>& files);
// Reads what the files hold now, keeps it and marks the entry finished; an entry whose change, failed
// or not, left every file as it was is taken out again. Then only the newest entries of the tool, and the
// contents they name, are kept. A failure to record leaves the entry unfinished, which restore handles
// safely.
void record_after(HistoryEntry& entry);

// Entries, newest first: of one tool ("" for edits tied to none), or of all when `tool_id` is none.
std::vector<HistoryEntry> load_entries(const std::optional<std::string>& tool_id);
// The entry with this id; "找不到该历史记录" when there is none.
std::expected<HistoryEntry, std::string> load_entry(std::string_view id);

// "历史记录已损坏：…" when the index of the tool's history (of any tool's, for none) is there but
// unusable: listing then says so rather than showing an empty history. The next change recorded moves
// it aside as it is (index.json.damaged-<time>) and starts a new index.
std::optional<std::string> history_damage(const std::optional<std::string>& tool_id);
// The bytes an entry kept for a state (none for an absent file); "历史记录已损坏：…" when the content is
// missing or does not match its hash.
std::expected<std::optional<std::string>, std::string> load_content(const HistoryEntry& entry, const StoredState& state);
// Every key recorded with any entry, to mask wherever history text is shown.
std::vector<std::string> recorded_secrets();

// "2026-12-16 17:01:45" in local time.
std::string local_time_text(std::int64_t time_us);

}  // namespace orvane
