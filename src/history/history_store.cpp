#include "history/history_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <random>

#include "catalogue/probe.h"
#include "formats/json_pretty.h"
#include "history/base64.h"
#include "history/sha256.h"
#include "platform/data_dir.h"
#include "platform/process.h"

namespace orvane {
namespace {

constexpr std::string_view kRecordSuffix = ".json";
constexpr std::string_view kAfterSuffix = ".after.json";

std::unexpected<std::string> record_failure(const std::string& why) {
  return std::unexpected("记录历史失败: " + why);
}

// Ids are made here and come back from the page: digits, "-" and four hex digits, nothing that could
// leave the history folder.
bool is_entry_id(std::string_view id) {
  std::size_t dash = id.find('-');
  if (dash == 0 || dash == std::string_view::npos || id.size() - dash != 5 || dash > 20) return false;
  return std::all_of(id.begin(), id.begin() + dash, [](char c) { return c >= '0' && c <= '9'; }) &&
         std::all_of(id.begin() + dash + 1, id.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool is_group_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// Edits not tied to one tool (shell start-up files and the like) share the folder "other".
std::string group_of(const std::string& tool_id) {
  return tool_id.empty() ? "other" : tool_id;
}

std::expected<fs::path, int> history_root(bool create) {
  auto data = platform::app_data_dir();
  if (!data) return std::unexpected(ENOENT);
  fs::path root = *data / "history";
  if (!create) return root;
  std::error_code ec;
  fs::create_directories(data->parent_path(), ec);
  if (ec) return std::unexpected(ec.value());
  for (const fs::path& dir : {*data, root}) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errno);
    if (::chmod(dir.c_str(), 0700) != 0) return std::unexpected(errno);
  }
  return root;
}

std::expected<fs::path, std::string> group_dir(const std::string& tool_id, bool create) {
  std::string group = group_of(tool_id);
  if (!is_group_name(group)) return record_failure("无效的工具标识");
  auto root = history_root(create);
  if (!root) return record_failure(platform::os_error_text(root.error()));
  fs::path dir = *root / group;
  if (create && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return record_failure(platform::os_error_text(errno));
  return dir;
}

// A new file holding `bytes`, readable by the owner only.
WriteResult write_new_file(const fs::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return record_failure(platform::os_error_text(errno));
  int error_number = 0;
  if (::fchmod(fd, 0600) != 0) error_number = errno;
  while (error_number == 0 && !bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      error_number = n < 0 ? errno : EIO;
    else
      bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0 && error_number == 0) error_number = errno;
  if (error_number == 0) return {};
  ::unlink(path.c_str());
  return record_failure(platform::os_error_text(error_number));
}

Json bytes_json(const std::optional<std::string>& bytes) {
  return bytes ? Json(base64_encode(*bytes)) : Json(nullptr);
}

std::optional<std::string> bytes_from(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return base64_decode(value.get<std::string>());
}

WriteResult write_json(const fs::path& path, const Json& document) {
  std::string text;
  try {
    text = document.dump();
  } catch (const std::exception&) {
    return record_failure("路径不是有效的 UTF-8 文本");
  }
  return write_new_file(path, text);
}

std::optional<HistoryEntry> read_entry(const fs::path& dir, std::string_view id) {
  auto text = read_text_file(dir / (std::string(id) + std::string(kRecordSuffix)));
  std::optional<Json> record = text ? parse_json(*text) : std::nullopt;
  if (!record || !record->is_object()) return std::nullopt;
  HistoryEntry entry;
  try {
    entry.id = record->at("id").get<std::string>();
    entry.time_us = record->at("time").get<std::int64_t>();
    entry.action = {record->at("toolId").get<std::string>(), record->at("action").get<std::string>(),
                    record->at("model").get<std::string>(), record->at("route").get<std::string>()};
    for (const Json& file : record->at("files")) {
      HistoryFile f{fs::path(file.at("path").get<std::string>()), {bytes_from(file.at("before")), 0}, {}, ""};
      if (f.before.bytes) f.before.mode = file.at("mode").get<unsigned>();
      entry.files.push_back(std::move(f));
    }
    auto after_text = read_text_file(dir / (std::string(id) + std::string(kAfterSuffix)));
    std::optional<Json> after = after_text ? parse_json(*after_text) : std::nullopt;
    if (after && after->is_object() && after->at("files").size() == entry.files.size()) {
      for (std::size_t i = 0; i < entry.files.size(); ++i) {
        const Json& file = after->at("files")[i];
        FileSnapshot state{bytes_from(file.at("after")), 0};
        if (state.bytes) state.mode = file.at("mode").get<unsigned>();
        entry.files[i].after = std::move(state);
        entry.files[i].after_hash = file.at("hash").get<std::string>();
      }
    }
  } catch (const std::exception&) {
    return std::nullopt;  // a record cut short by a crash, or not ours
  }
  if (entry.id != id || entry.files.empty()) return std::nullopt;
  return entry;
}

// Ids of the entries in one folder, newest first.
std::vector<std::string> entry_ids(const fs::path& dir) {
  std::vector<std::string> ids;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!name.ends_with(kRecordSuffix) || name.ends_with(kAfterSuffix)) continue;
    name.resize(name.size() - kRecordSuffix.size());
    if (is_entry_id(name)) ids.push_back(std::move(name));
  }
  // Same-width time stamps: the text order is the time order.
  std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a > b;
  });
  return ids;
}

std::vector<fs::path> group_dirs(const std::optional<std::string>& tool_id) {
  std::vector<fs::path> dirs;
  if (tool_id) {
    if (auto dir = group_dir(*tool_id, false)) dirs.push_back(*dir);
    return dirs;
  }
  auto root = history_root(false);
  if (!root) return dirs;
  std::error_code ec;
  for (fs::directory_iterator it(*root, ec), end; !ec && it != end; it.increment(ec))
    if (is_group_name(it->path().filename().string())) dirs.push_back(it->path());
  return dirs;
}

}  // namespace

std::expected<FileSnapshot, std::string> read_snapshot(const fs::path& path) {
  auto file = read_regular_file(path);  // never waits on a FIFO in a file's place
  if (!file) return std::unexpected("读取失败: " + platform::os_error_text(file.error()));
  if (!*file) return FileSnapshot{};  // a folder or device where a file belongs holds no file of the user's
  return FileSnapshot{std::move((*file)->bytes), (*file)->mode};
}

std::string snapshot_hash(const FileSnapshot& snapshot) {
  return snapshot.bytes ? sha256_hex(*snapshot.bytes) : "absent";
}

std::expected<HistoryEntry, std::string> begin_entry(const HistoryAction& action,
                                                     const std::vector<fs::path>& files) {
  using namespace std::chrono;
  HistoryEntry entry;
  entry.time_us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  entry.id = std::to_string(entry.time_us) + "-";
  for (int i = 0; i < 4; ++i) entry.id += kHex[random() % 16];
  entry.action = action;
  for (const fs::path& path : files) {
    auto before = read_snapshot(path);
    if (!before) return record_failure(path.string() + " " + before.error());
    entry.files.push_back({path, std::move(*before), std::nullopt, ""});
  }
  return entry;
}

WriteResult save_record(const HistoryEntry& entry) {
  auto dir = group_dir(entry.action.tool_id, true);
  if (!dir) return std::unexpected(dir.error());
  Json files = Json::array();
  for (const HistoryFile& f : entry.files)
    files.push_back(
        {{"path", f.path.string()}, {"before", bytes_json(f.before.bytes)}, {"mode", f.before.mode}});
  Json record = {{"id", entry.id},
                 {"time", entry.time_us},
                 {"toolId", entry.action.tool_id},
                 {"action", entry.action.action},
                 {"model", entry.action.model},
                 {"route", entry.action.route},
                 {"files", files}};
  return write_json(*dir / (entry.id + std::string(kRecordSuffix)), record);
}

WriteResult save_after(const HistoryEntry& entry) {
  auto dir = group_dir(entry.action.tool_id, true);
  if (!dir) return std::unexpected(dir.error());
  Json files = Json::array();
  for (const HistoryFile& f : entry.files) {
    const FileSnapshot after = f.after.value_or(FileSnapshot{});
    files.push_back({{"after", bytes_json(after.bytes)}, {"mode", after.mode}, {"hash", f.after_hash}});
  }
  return write_json(*dir / (entry.id + std::string(kAfterSuffix)), Json{{"files", files}});
}

void remove_entry(const HistoryEntry& entry) {
  auto dir = group_dir(entry.action.tool_id, false);
  if (!dir) return;
  ::unlink((*dir / (entry.id + std::string(kAfterSuffix))).c_str());
  ::unlink((*dir / (entry.id + std::string(kRecordSuffix))).c_str());
}

void prune_entries(const std::string& tool_id, std::size_t keep) {
  auto dir = group_dir(tool_id, false);
  if (!dir) return;
  std::vector<std::string> ids = entry_ids(*dir);
  for (std::size_t i = keep; i < ids.size(); ++i) {
    ::unlink((*dir / (ids[i] + std::string(kAfterSuffix))).c_str());
    ::unlink((*dir / (ids[i] + std::string(kRecordSuffix))).c_str());
  }
}

std::vector<HistoryEntry> load_entries(const std::optional<std::string>& tool_id) {
  std::vector<HistoryEntry> entries;
  for (const fs::path& dir : group_dirs(tool_id))
    for (const std::string& id : entry_ids(dir))
      if (auto entry = read_entry(dir, id)) entries.push_back(std::move(*entry));
  std::stable_sort(entries.begin(), entries.end(),
                   [](const HistoryEntry& a, const HistoryEntry& b) { return a.time_us > b.time_us; });
  return entries;
}

std::expected<HistoryEntry, std::string> load_entry(std::string_view id) {
  if (is_entry_id(id))
    for (const fs::path& dir : group_dirs(std::nullopt))
      if (auto entry = read_entry(dir, id)) return *entry;
  return std::unexpected(std::string("找不到该历史记录"));
}

std::string local_time_text(std::int64_t time_us) {
  std::time_t seconds = static_cast<std::time_t>(time_us / 1000000);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace orvane
