/*
 * Keeps the history of changes per tool, each tool in its own private folder under the app's data
 * folder, holding an "index.json" of entries and an "objects" content store. record_before, under
 * the folder's lock, keeps the files' current bytes and writes a new unfinished entry at the head
 * of the index. record_after reads the files again, keeps their new bytes as deltas against the
 * old, rewrites the entry or drops it when nothing changed, prunes to kHistoryKeptPerTool entries
 * and sweeps contents no entry names. Readers take the lock only to convert a first-layout folder.
 * A damaged index is reported to readers and moved aside by the next recording.
 */
#include "history/history_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <random>
#include <set>

#include "catalogue/probe.h"
#include "formats/json_pretty.h"
#include "history/history_legacy.h"
#include "history/history_objects.h"
#include "history/history_summary.h"
#include "history/sha256.h"
#include "platform/private_dir.h"
#include "platform/process.h"

namespace orvane {
namespace {

constexpr std::string_view kIndexName = "index.json";

// Every recording failure carries this prefix; with_config_history passes it on unchanged.
std::unexpected<std::string> record_failure(const std::string& why) {
  return std::unexpected("记录历史失败: " + why);
}

// Ids are made here and come back from the page: digits, "-" and four hex digits, nothing that could
// leave the history folder.
bool is_entry_id(std::string_view id) {
  std::size_t dash = id.find('-');
  // Example: "123456-0a3f" has its dash at 6 and size 11, and 11 - 6 = 5; at most 20 digits may
  // come before the dash.
  if (dash == 0 || dash == std::string_view::npos || id.size() - dash != 5 || dash > 20) return false;
  return std::all_of(id.begin(), id.begin() + dash, [](char c) { return c >= '0' && c <= '9'; }) &&
         std::all_of(id.begin() + dash + 1, id.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool is_group_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    // Only lower-case letters and digits, so a group name holds no "/" or "." and stays inside the
    // history root.
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// Edits not tied to one tool (shell start-up files and the like) share the folder "other".
std::string group_of(const std::string& tool_id) {
  return tool_id.empty() ? "other" : tool_id;
}

// A private folder of the history: made when `create`, else checked only when it is there at all (a
// missing one holds nothing). Either way a link, another user's folder or one open to others is refused.
std::expected<void, std::string> private_folder(const fs::path& dir, bool create) {
  return create ? platform::ensure_private_dir(dir) : platform::check_private_dir(dir);
}

std::expected<fs::path, std::string> history_root(bool create) {
  auto data = platform::private_app_data_dir(create);
  if (!data) return std::unexpected(data.error());
  fs::path root = *data / "history";
  if (auto ready = private_folder(root, create); !ready) return std::unexpected(ready.error());
  return root;
}

std::expected<fs::path, std::string> group_dir(const std::string& tool_id, bool create) {
  std::string group = group_of(tool_id);
  // The group name is checked before any path is formed from it.
  if (!is_group_name(group)) return record_failure("无效的工具标识");
  auto root = history_root(create);
  if (!root) return record_failure(root.error());
  fs::path dir = *root / group;
  if (auto ready = private_folder(dir, create); !ready) return record_failure(ready.error());
  return dir;
}

std::vector<fs::path> group_dirs(const std::optional<std::string>& tool_id) {
  std::vector<fs::path> dirs;
  // Only the named tool's folder; a missing or refused one gives an empty list.
  if (tool_id) {
    if (auto dir = group_dir(*tool_id, false)) dirs.push_back(*dir);
    return dirs;
  }
  auto root = history_root(false);
  if (!root) return dirs;
  std::error_code ec;
  // Otherwise every subfolder with a valid group name that passes the privacy check; other folders
  // and a listing error are skipped silently.
  for (fs::directory_iterator it(*root, ec), end; !ec && it != end; it.increment(ec))
    if (is_group_name(it->path().filename().string()) && private_folder(it->path(), false))
      dirs.push_back(it->path());
  return dirs;
}

// Writers of one folder take turns: held while the index and the contents change.
class GroupLock {
 public:
  explicit GroupLock(const fs::path& dir) {
    // Opened without following a link and made 0600 when missing; O_CLOEXEC keeps the descriptor
    // out of child processes.
    fd_ = ::open((dir / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    // Waits until no other process holds the lock, retrying after a signal; any other failure is
    // kept in error_ and the lock is not held.
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      break;
    }
  }
  ~GroupLock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
  }
  GroupLock(const GroupLock&) = delete;
  GroupLock& operator=(const GroupLock&) = delete;
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

bool is_state_hash(std::string_view hash) {
  // "absent" marks a file that was not there and "unreadable" one that could not be read back;
  // every other state names a stored content.
  return hash == "absent" || hash == "unreadable" || is_content_hash(hash);
}

Json state_json(const StoredState& state) {
  return {{"hash", state.hash}, {"mode", state.mode}};
}

StoredState state_from(const Json& value) {
  StoredState state{value.at("hash").get<std::string>(), value.at("mode").get<unsigned>()};
  // The throw is caught in entry_from, which then drops the whole entry.
  if (!is_state_hash(state.hash)) throw std::invalid_argument("hash");
  return state;
}

Json index_summary_json(const ProfileSummary& summary) {
  Json v{{"route", summary.route}, {"model", summary.model}};
  if (summary.broken) v["broken"] = true;
  return v;
}

ProfileSummary summary_from(const Json& value) {
  // A missing "broken" counts as false, since index_summary_json writes it only when set.
  return {value.at("route").get<std::string>(), value.at("model").get<std::string>(),
          value.value("broken", false)};
}

Json index_entry_json(const HistoryEntry& entry) {
  Json files = Json::array();
  for (const HistoryFile& f : entry.files)
    files.push_back({{"path", f.path.string()},
                     {"before", state_json(f.before)},
                     {"after", f.after ? state_json(*f.after) : Json(nullptr)}});
  Json secrets = Json::array();
  for (const std::string& secret : entry.action.secrets)
    if (!secret.empty()) secrets.push_back(secret);
  return {{"id", entry.id},
          {"time", entry.time_us},
          {"toolId", entry.action.tool_id},
          {"action", entry.action.action},
          {"model", entry.action.model},
          {"route", entry.action.route},
          {"files", files},
          {"summaryBefore", index_summary_json(entry.summary_before)},
          {"summaryAfter", index_summary_json(entry.summary_after)},
          {"secrets", secrets}};
}

// An entry of the index; none when it is not one of ours.
std::optional<HistoryEntry> entry_from(const Json& record) {
  // Any missing key or wrong type throws and is caught below, so a bad record is skipped rather
  // than failing the whole index.
  try {
    HistoryEntry entry;
    entry.id = record.at("id").get<std::string>();
    entry.time_us = record.at("time").get<std::int64_t>();
    entry.action = {record.at("toolId").get<std::string>(), record.at("action").get<std::string>(),
                    record.at("model").get<std::string>(), record.at("route").get<std::string>()};
    for (const Json& file : record.at("files")) {
      HistoryFile f{fs::path(file.at("path").get<std::string>()), state_from(file.at("before")), std::nullopt};
      if (!file.at("after").is_null()) f.after = state_from(file.at("after"));
      entry.files.push_back(std::move(f));
    }
    entry.summary_before = summary_from(record.at("summaryBefore"));
    entry.summary_after = summary_from(record.at("summaryAfter"));
    for (const Json& secret : record.at("secrets")) entry.action.secrets.push_back(secret.get<std::string>());
    // Ids are held to the same form checked when they come back from the page, so load_entry can
    // match them.
    if (!is_entry_id(entry.id) || entry.files.empty()) return std::nullopt;
    return entry;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string damaged_text(const fs::path& dir) {
  return "历史记录已损坏：" + lossy_utf8((dir / kIndexName).string()) + " 无法读取（已原样保留）";
}

// The entries of one folder's index, newest first; none when it has no index. Fails with damaged_text
// when the index is there but is not one Orvane wrote (cut short, edited, overwritten).
std::expected<std::optional<std::vector<HistoryEntry>>, std::string> read_index(const fs::path& dir) {
  auto text = read_text_file(dir / kIndexName);
  // An index that cannot be read at all counts as none, and the folder is treated as new or of the
  // first layout.
  if (!text) return std::nullopt;
  std::vector<HistoryEntry> entries;
  std::optional<Json> index = parse_json(*text);
  // Only the overall shape decides damage; a single bad entry is dropped by entry_from instead.
  if (!index || !index->is_object() || !index->contains("entries") || !(*index)["entries"].is_array())
    return std::unexpected(damaged_text(dir));
  for (const Json& record : (*index)["entries"])
    if (auto entry = entry_from(record)) entries.push_back(std::move(*entry));
  // Stable, so entries with equal times keep their stored order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const HistoryEntry& a, const HistoryEntry& b) { return a.time_us > b.time_us; });
  return entries;
}

// Replaces the index whole; the errno of a failure, or EILSEQ for a path that is no UTF-8 text.
std::expected<void, int> write_index(const fs::path& dir, const std::vector<HistoryEntry>& entries) {
  Json list = Json::array();
  for (const HistoryEntry& entry : entries) list.push_back(index_entry_json(entry));
  std::string text;
  try {
    // dump throws on a string that is not valid UTF-8, such as a path of other bytes; that is
    // reported as EILSEQ.
    text = Json{{"layout", 2}, {"entries", list}}.dump();
  } catch (const std::exception&) {
    return std::unexpected(EILSEQ);
  }
  std::string temp = (dir / ".index-XXXXXX").string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return std::unexpected(errno);
  int error = 0;
  if (!write_all(fd, text)) error = errno;
  if (::fchmod(fd, 0600) != 0 && error == 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  // rename replaces index.json in one step, so a reader finds the old index or the new one, never
  // part of one.
  if (error == 0 && ::rename(temp.c_str(), (dir / kIndexName).c_str()) != 0) error = errno;
  if (error == 0) return {};
  ::unlink(temp.c_str());
  return std::unexpected(error);
}

std::string index_failure(int error) {
  return error == EILSEQ ? "路径不是有效的 UTF-8 文本" : "无法写入历史索引：" + platform::os_reason(error);
}

// Every hash any entry names, before and after; "absent" and "unreadable" come along but name no
// stored file.
std::set<std::string> hashes_named(const std::vector<HistoryEntry>& entries) {
  std::set<std::string> used;
  for (const HistoryEntry& entry : entries)
    for (const HistoryFile& f : entry.files) {
      used.insert(f.before.hash);
      if (f.after) used.insert(f.after->hash);
    }
  return used;
}

// A damaged index moved aside as it is, to "index.json.damaged-<time>" beside it (never over another).
std::expected<void, std::string> keep_damaged_index(const fs::path& dir) {
  // Local time to the second; another damaged index in the same second gets "-2", "-3" and so on,
  // up to 99 names.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const fs::path index = dir / kIndexName;
  for (int n = 1; n < 100; ++n) {
    const fs::path aside = dir / (std::string(kIndexName) + ".damaged-" + stamp + (n == 1 ? "" : "-" + std::to_string(n)));
    // link fails with EEXIST instead of replacing a file, so an earlier copy is never overwritten;
    // the index's own name is removed only once the copy exists.
    if (::link(index.c_str(), aside.c_str()) == 0) {
      ::unlink(index.c_str());
      return {};
    }
    if (errno != EEXIST) return std::unexpected(damaged_text(dir) + "，也无法另存：" + platform::os_reason(errno));
  }
  // With all 99 names taken, the index stays where it is and the damage is reported.
  return std::unexpected(damaged_text(dir));
}

// The folder's entries, converting a folder of the first layout once; call with the lock held. A damaged
// index is moved aside first, and the history starts anew.
std::expected<std::vector<HistoryEntry>, std::string> entries_locked(const fs::path& dir) {
  auto read = read_index(dir);
  if (!read) {
    // write_index would replace the damaged index, so it is moved aside first; after that the
    // folder counts as having no index.
    if (auto kept = keep_damaged_index(dir); !kept) return std::unexpected(kept.error());
    read = std::optional<std::vector<HistoryEntry>>();
  }
  // An index, even one with no entries, means the folder needs no conversion.
  if (*read) return std::move(**read);
  std::vector<HistoryEntry> converted = convert_legacy_folder(dir, ContentStore(dir / "objects"));
  // Records are removed only after the index holding their entries is written; a failed write or
  // an empty conversion leaves them to be read again next time.
  if (!converted.empty() && write_index(dir, converted)) remove_legacy_records(dir);
  return converted;
}

// The folder's entries for reading: the index as it stands, or a first-layout folder converted now.
std::expected<std::vector<HistoryEntry>, std::string> entries_of(const fs::path& dir) {
  auto read = read_index(dir);
  if (!read) return std::unexpected(read.error());
  if (*read) return std::move(**read);
  // No index and no records: a folder with no history yet, read without taking the lock.
  if (!has_legacy_records(dir)) return std::vector<HistoryEntry>{};
  GroupLock lock(dir);
  // When the lock cannot be taken, the reader shows no entries rather than converting without it.
  if (lock.error() != 0) return std::vector<HistoryEntry>{};
  return entries_locked(dir);
}

std::string new_entry_id(std::int64_t time_us) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string id = std::to_string(time_us) + "-";
  // The entry's time in microseconds, "-" and four random hex digits, so two entries of the same
  // microsecond clash only once in 65536.
  for (int i = 0; i < 4; ++i) id += kHex[random() % 16];
  return id;
}

}  // namespace

std::expected<FileSnapshot, std::string> read_snapshot(const fs::path& path) {
  auto file = read_regular_file(path);  // never waits on a FIFO in a file's place
  if (!file) return std::unexpected("读取失败: " + platform::os_reason(file.error()));
  if (!*file) return FileSnapshot{};  // a folder or device where a file belongs holds no file of the user's
  return FileSnapshot{std::move((*file)->bytes), (*file)->mode};
}

std::string snapshot_hash(const FileSnapshot& snapshot) {
  // A file that is not there gets "absent", which is no content hash, so it never names a stored
  // content.
  return snapshot.bytes ? sha256_hex(*snapshot.bytes) : "absent";
}

std::expected<HistoryEntry, std::string> record_before(const HistoryAction& action, const std::vector<fs::path>& files) {
  // Folders are made here, because recording is the step that must write.
  auto dir = group_dir(action.tool_id, true);
  if (!dir) return std::unexpected(dir.error());
  GroupLock lock(*dir);
  if (lock.error() != 0) return record_failure("无法锁定历史文件夹：" + platform::os_reason(lock.error()));
  // Read under the lock, so two changes of one tool cannot each write an index that lacks the
  // other's entry.
  auto listed = entries_locked(*dir);
  if (!listed) return record_failure(listed.error());
  std::vector<HistoryEntry> entries = std::move(*listed);

  using namespace std::chrono;
  HistoryEntry entry;
  entry.time_us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  entry.id = new_entry_id(entry.time_us);
  entry.action = action;
  const ContentStore store(*dir / "objects");
  // The main file's bytes give the route and model shown before the change; the other files only
  // have their bytes kept.
  const std::size_t main = main_file_index(action.tool_id, files);
  for (std::size_t k = 0; k < files.size(); ++k) {
    auto before = read_snapshot(files[k]);
    // One file that cannot be read fails the whole recording, and the change then does not run;
    // contents kept so far stay in the store.
    if (!before) return record_failure(lossy_utf8(files[k].string()) + " " + before.error());
    const std::string hash = snapshot_hash(*before);
    if (before->bytes)
      if (auto kept = store.keep(hash, *before->bytes); !kept) return record_failure(platform::os_reason(kept.error()));
    if (k == main) entry.summary_before = summarise_content(action.tool_id, before->bytes);
    entry.files.push_back({files[k], {hash, before->mode}, std::nullopt});
  }
  // The entry goes in at the head with no after states before the change runs, so the old bytes
  // stay on record even if the process dies during the change.
  entries.insert(entries.begin(), entry);
  if (auto written = write_index(*dir, entries); !written) return record_failure(index_failure(written.error()));
  return entry;
}

// Failures here are silent: the change has already run, and the entry record_before wrote stays as
// it was.
void record_after(HistoryEntry& entry) {
  auto dir = group_dir(entry.action.tool_id, true);
  if (!dir) return;
  GroupLock lock(*dir);
  if (lock.error() != 0) return;
  const ContentStore store(*dir / "objects");
  bool touched = false;
  std::vector<fs::path> paths;
  for (const HistoryFile& f : entry.files) paths.push_back(f.path);
  const std::size_t main = main_file_index(entry.action.tool_id, paths);
  for (std::size_t k = 0; k < entry.files.size(); ++k) {
    HistoryFile& f = entry.files[k];
    // A file we cannot read back is recorded as unknown, so a restore treats it as changed since.
    auto now = read_snapshot(f.path);
    // A file that cannot be read back gets mode 0 and no stored content.
    StoredState after{"unreadable", 0};
    if (now) {
      after = {snapshot_hash(*now), now->mode};
      // Kept as a delta against the before content when large; a failure to keep is ignored, and
      // load_content later reports the content missing.
      if (now->bytes) (void)store.keep(after.hash, *now->bytes, f.before.hash);
      if (k == main) entry.summary_after = summarise_content(entry.action.tool_id, now->bytes);
    }
    // Any file whose state differs from its before state makes the entry worth keeping.
    touched = touched || after != f.before;
    f.after = std::move(after);
  }

  // The index is read again under the lock, as entries may have been added since record_before.
  auto listed = entries_locked(*dir);
  if (!listed) return;
  std::vector<HistoryEntry> entries = std::move(*listed);
  // The unfinished entry record_before wrote comes out; it goes back in only when something
  // changed.
  std::erase_if(entries, [&](const HistoryEntry& e) { return e.id == entry.id; });
  const std::size_t before_count = entries.size();
  // A change that left every file as it was has nothing to undo.
  if (touched) entries.insert(entries.begin(), entry);
  // removed is true when the entry was dropped or old entries were cut, the cases where stored
  // contents may be named by no entry; a change that left every file as it was ends here with the
  // count unchanged, so its contents are swept.
  bool removed = entries.size() == before_count;
  if (entries.size() > kHistoryKeptPerTool) {
    entries.resize(kHistoryKeptPerTool);  // newest first
    removed = true;
  }
  if (!write_index(*dir, entries)) return;
  // Contents are swept only after the index naming the rest is written, so a failed write never
  // leaves an entry whose content is gone.
  if (removed) store.sweep(hashes_named(entries));
}

std::vector<HistoryEntry> load_entries(const std::optional<std::string>& tool_id) {
  std::vector<HistoryEntry> entries;
  // Folders whose index is damaged are left out here; history_damage is how a caller learns of
  // them.
  for (const fs::path& dir : group_dirs(tool_id))
    if (auto listed = entries_of(dir))
      for (HistoryEntry& entry : *listed) entries.push_back(std::move(entry));
  // Entries of all folders merged, newest first.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const HistoryEntry& a, const HistoryEntry& b) { return a.time_us > b.time_us; });
  return entries;
}

std::expected<HistoryEntry, std::string> load_entry(std::string_view id) {
  std::optional<std::string> damaged;
  // An id of the wrong form reads no folder and is reported as not found.
  if (is_entry_id(id))
    for (const fs::path& dir : group_dirs(std::nullopt)) {
      auto listed = entries_of(dir);
      // The first damage found is kept and reported only when no folder holds the id.
      if (!listed) damaged = damaged.value_or(listed.error());
      if (listed)
        for (HistoryEntry& entry : *listed)
          if (entry.id == id) return std::move(entry);
    }
  return std::unexpected(damaged.value_or("找不到该历史记录"));
}

std::optional<std::string> history_damage(const std::optional<std::string>& tool_id) {
  for (const fs::path& dir : group_dirs(tool_id))
    if (auto read = read_index(dir); !read) return read.error();
  return std::nullopt;
}

std::expected<std::optional<std::string>, std::string> load_content(const HistoryEntry& entry, const StoredState& state) {
  // A file that was absent has no content: none, not a failure.
  if (state.hash == "absent") return std::nullopt;
  auto dir = group_dir(entry.action.tool_id, false);
  std::optional<std::string> bytes;
  // load checks the bytes against the hash, so a missing folder, a missing content and a mismatch
  // all give the same error.
  if (dir) bytes = ContentStore(*dir / "objects").load(state.hash);
  if (!bytes) return std::unexpected(std::string("历史记录已损坏：保存的文件内容缺失或与记录不符"));
  return bytes;
}

std::vector<std::string> recorded_secrets() {
  // A set, so each secret appears once across all entries.
  std::set<std::string> secrets;
  for (const HistoryEntry& entry : load_entries(std::nullopt))
    secrets.insert(entry.action.secrets.begin(), entry.action.secrets.end());
  return {secrets.begin(), secrets.end()};
}

std::string local_time_text(std::int64_t time_us) {
  // Whole seconds only; the microseconds are dropped.
  std::time_t seconds = static_cast<std::time_t>(time_us / 1000000);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace orvane
