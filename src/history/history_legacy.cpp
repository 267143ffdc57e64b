/*
 * Converts history folders of the first layout into entries of the current one. Each "<id>.json"
 * record gives an entry whose files' before bytes are decoded from base64 and kept in the content
 * store. The matching "<id>.after.json", when it lists as many files, gives their after states.
 * The route and model summaries come from the main file's bytes. The caller writes the converted
 * entries to the index before remove_legacy_records deletes the records.
 */
#include "history/history_legacy.h"

#include <unistd.h>

#include <algorithm>

#include "catalogue/probe.h"
#include "formats/json_pretty.h"
#include "history/base64.h"
#include "history/history_summary.h"
#include "history/sha256.h"

namespace orvane {
namespace {

constexpr std::string_view kRecordSuffix = ".json";
constexpr std::string_view kAfterSuffix = ".after.json";

// Every ".json" file of the folder except the index, ".after.json" files included; a folder that
// cannot be listed yields none.
std::vector<std::filesystem::path> legacy_records(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> records;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.ends_with(kRecordSuffix) && name != "index.json") records.push_back(it->path());
  }
  return records;
}

// None for a value that is not a string or not valid base64, so a null value also yields none.
std::optional<std::string> bytes_from(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return base64_decode(value.get<std::string>());
}

// A state kept in `store`; "unreadable" when the record names no bytes it can decode.
StoredState keep_state(const ContentStore& store, const Json& bytes, unsigned mode) {
  // A null value means no bytes were recorded for the file, and the state is left as StoredState
  // defaults it.
  if (bytes.is_null()) return {};
  std::optional<std::string> decoded = bytes_from(bytes);
  if (!decoded) return {"unreadable", 0};
  const std::string hash = sha256_hex(*decoded);
  // A content the store cannot keep is marked unreadable too, so the entry is still converted.
  if (!store.keep(hash, *decoded)) return {"unreadable", 0};
  return {hash, mode};
}

std::optional<HistoryEntry> convert_record(const std::filesystem::path& file, const ContentStore& store) {
  auto text = read_text_file(file);
  std::optional<Json> record = text ? parse_json(*text) : std::nullopt;
  if (!record || !record->is_object()) return std::nullopt;
  HistoryEntry entry;
  try {
    entry.id = record->at("id").get<std::string>();
    entry.time_us = record->at("time").get<std::int64_t>();
    entry.action = {record->at("toolId").get<std::string>(), record->at("action").get<std::string>(),
                    record->at("model").get<std::string>(), record->at("route").get<std::string>()};
    std::vector<std::filesystem::path> paths;
    std::optional<std::string> main_before, main_after;
    for (const Json& f : record->at("files")) {
      paths.emplace_back(f.at("path").get<std::string>());
      // A mode is read only when bytes were recorded; a file without bytes gets mode 0.
      const unsigned mode = f.at("before").is_null() ? 0 : f.at("mode").get<unsigned>();
      entry.files.push_back({paths.back(), keep_state(store, f.at("before"), mode), std::nullopt});
    }
    // The file whose bytes give the summaries; it is compared with the file count below before
    // use.
    const std::size_t main = main_file_index(entry.action.tool_id, paths);
    auto after_text = read_text_file(file.parent_path() / (entry.id + std::string(kAfterSuffix)));
    std::optional<Json> after = after_text ? parse_json(*after_text) : std::nullopt;
    // After states are matched to files by position, so they are taken only when both records list
    // as many files; otherwise the entry stays without them.
    if (after && after->is_object() && after->at("files").size() == entry.files.size()) {
      for (std::size_t i = 0; i < entry.files.size(); ++i) {
        const Json& f = after->at("files")[i];
        const bool absent = f.at("after").is_null();
        StoredState state = keep_state(store, f.at("after"), absent ? 0 : f.at("mode").get<unsigned>());
        // A file the first layout marked unreadable keeps that mark even when bytes were stored
        // for it.
        if (f.at("hash").get<std::string>() == "unreadable") state = {"unreadable", 0};
        entry.files[i].after = state;
      }
      if (main < entry.files.size()) main_after = bytes_from(after->at("files")[main].at("after"));
    }
    if (main < entry.files.size()) main_before = bytes_from(record->at("files")[main].at("before"));
    entry.summary_before = summarise_content(entry.action.tool_id, main_before);
    // summary_after is filled only for an entry complete() accepts.
    if (entry.complete()) entry.summary_after = summarise_content(entry.action.tool_id, main_after);
  } catch (const std::exception&) {
    return std::nullopt;  // a record cut short by a crash, or not ours
  }
  // A record with no files, or whose file name disagrees with its id, is not taken.
  if (entry.files.empty() || file.filename() != entry.id + std::string(kRecordSuffix)) return std::nullopt;
  return entry;
}

}  // namespace

bool has_legacy_records(const std::filesystem::path& dir) {
  return !legacy_records(dir).empty();
}

std::vector<HistoryEntry> convert_legacy_folder(const std::filesystem::path& dir, const ContentStore& store) {
  std::vector<HistoryEntry> entries;
  for (const std::filesystem::path& file : legacy_records(dir)) {
    // ".after.json" names also end in ".json"; they are read only through their main record.
    if (file.filename().string().ends_with(kAfterSuffix)) continue;
    if (auto entry = convert_record(file, store)) entries.push_back(std::move(*entry));
  }
  // Newest first, as the index keeps them; stable, so equal times keep the listing order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const HistoryEntry& a, const HistoryEntry& b) { return a.time_us > b.time_us; });
  return entries;
}

void remove_legacy_records(const std::filesystem::path& dir) {
  // Every record goes, ".after.json" files too; a failed unlink is ignored.
  for (const std::filesystem::path& file : legacy_records(dir)) ::unlink(file.c_str());
}

}  // namespace orvane
