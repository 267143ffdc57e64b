// Writer steps that put our entry into a list the user shares with us: a models list whose other entries
// are the user's own, and a provider profile in a configuration library with its index.
#include "catalogue/probe.h"
#include "catalogue/tool_records.h"
#include "profiles/writers.h"

namespace orvane {
namespace {

// The library index: a JSON object (null counts as an empty one). An index that cannot be used is
// backed up and started afresh, like a missing one.
std::expected<Json, std::string> read_library_index(const fs::path& path) {
  std::optional<Json> index;
  if (auto text = read_text_file(path)) index = parse_json(*text);
  if (index && index->is_null()) return Json::object();
  if (index && index->is_object()) return std::move(*index);
  if (auto kept = back_up_unusable_file(path); !kept) return std::unexpected(kept.error());
  return Json{{"appliedId", nullptr}, {"entries", Json::array()}};
}

}  // namespace

WriteResult edit_model_entry(const FileEdit& edit, const ProfileValues& values) {
  auto path = file_path(edit.file);
  if (!path) return std::unexpected(path.error());
  const Json entry = fill_in_json(edit.json, values);
  const std::string id = entry.value("id", "");
  // Only the entry of this model is ours to replace. It goes first, because the tool starts with the
  // first entry's model.
  return update_json_file(
      *path,
      [&](Json& file) {
        Json models = without_entries(file.value("models", Json()), [&](const Json& e) { return has_id(e, id); });
        models.insert(models.begin(), entry);
        Json available = without_entries(file.value("availableModels", Json()), [&](const Json& e) { return e == id; });
        available.insert(available.begin(), id);
        file["models"] = std::move(models);
        file["availableModels"] = std::move(available);
      },
      edit.owner_only ? FileAccess::owner_only : FileAccess::keep);
}

WriteResult edit_gateway_library(const FileEdit& edit, const ProfileValues& values) {
  auto profile_path = file_path(edit.file);
  if (!profile_path) return std::unexpected(profile_path.error());
  auto index_path = file_path(edit.index);
  if (!index_path) return std::unexpected(index_path.error());
  if (auto made = ensure_parent_dir(*profile_path, FileAccess::owner_only); !made) return made;

  auto profile_text = to_pretty_json(fill_in_json(edit.json, values));
  if (!profile_text) return std::unexpected(profile_text.error());
  if (auto written = write_text_file(*profile_path, *profile_text, FileAccess::owner_only); !written)
    return written;

  // The profile's id is its file's name without ".json".
  const std::string id = profile_path->stem().string();
  auto index = read_library_index(*index_path);
  if (!index) return std::unexpected(index.error());
  (*index)["appliedId"] = id;
  Json entries = without_entries(index->value("entries", Json()), [&](const Json& entry) { return has_id(entry, id); });
  entries.push_back({{"id", id}, {"name", edit.entry_name}});
  (*index)["entries"] = std::move(entries);
  auto index_text = to_pretty_json(*index);
  if (!index_text) return std::unexpected(index_text.error());
  return write_text_file(*index_path, *index_text);
}

}  // namespace orvane
