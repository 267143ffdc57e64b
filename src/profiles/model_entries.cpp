// Writer steps that put our entry into a list the user shares with us: a models list whose other entries
// are the user's own, and a provider profile in a configuration library with its index.
#include "catalogue/probe.h"
#include "catalogue/tool_records.h"
#include "profiles/writers.h"

namespace orvane {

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
      edit.owner_only ? FileAccess::owner_only : FileAccess::keep, read_as(edit.file, values));
}

WriteResult edit_gateway_library(const FileEdit& edit, const ProfileValues& values) {
  auto profile_path = file_path(edit.file);
  if (!profile_path) return std::unexpected(profile_path.error());
  auto index_path = file_path(edit.index);
  if (!index_path) return std::unexpected(index_path.error());
  if (auto made = ensure_parent_dir(*profile_path, FileAccess::owner_only); !made) return made;

  // The profile is ours whole.
  auto profile_text = to_pretty_json(fill_in_json(edit.json, values));
  if (!profile_text) return std::unexpected(profile_text.error());
  auto old_profile = bytes_for_edit(*profile_path);
  if (!old_profile) return std::unexpected(old_profile.error());
  if (auto written = write_if_changed(*profile_path, *old_profile, *profile_text + "\n", FileAccess::owner_only);
      !written)
    return written;

  // The profile's id is its file's name without ".json". A null index counts as an empty one.
  const std::string id = profile_path->stem().string();
  return update_json_file(
      *index_path,
      [&](Json& index) {
        index["appliedId"] = id;
        Json entries = without_entries(index.value("entries", Json()), [&](const Json& entry) { return has_id(entry, id); });
        entries.push_back({{"id", id}, {"name", edit.entry_name}});
        index["entries"] = std::move(entries);
      },
      FileAccess::keep, read_as(edit.index, values));
}

}  // namespace orvane
