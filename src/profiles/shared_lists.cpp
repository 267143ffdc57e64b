// Writer steps for files that hold lists of entries shared with the user: a template merged into a JSON or
// YAML file, where each shared list keeps the user's entries after ours and loses only the entries ours
// replace.
#include "catalogue/probe.h"
#include "catalogue/tool_records.h"
#include "profiles/writers.h"
#include "profiles/yaml_file.h"

namespace orvane {
namespace {

using Path = std::vector<std::string_view>;

// Our entries of each shared list, taken out of the filled-in template.
std::vector<Json> take_lists(Json& patch, const std::vector<SharedList>& lists) {
  std::vector<Json> ours;
  for (const SharedList& list : lists) {
    Json* parent = &patch;
    for (std::size_t i = 0; i + 1 < list.path.size() && parent; ++i) {
      auto it = parent->find(list.path[i]);
      parent = it != parent->end() && it->is_object() ? &*it : nullptr;
    }
    Json entries = Json::array();
    if (parent && parent->contains(list.path.back())) {
      entries = std::move((*parent)[std::string(list.path.back())]);
      parent->erase(std::string(list.path.back()));
    }
    ours.push_back(std::move(entries));
  }
  return ours;
}

// The JSON value at `path`, objects made on the way where the file has none (or something else).
Json& json_slot(Json& root, const Path& path) {
  Json* node = &root;
  for (std::string_view step : path) {
    if (!node->is_object()) *node = Json::object();
    node = &(*node)[std::string(step)];
  }
  return *node;
}

bool same_member(const Json& a, const Json& b, std::string_view member) {
  if (!a.is_object() || !b.is_object()) return false;
  auto x = a.find(member);
  auto y = b.find(member);
  return x != a.end() && y != b.end() && *x == *y;
}

// Members of `defaults` the file does not have yet, at any depth.
void add_missing(Json& target, const Json& defaults) {
  if (!target.is_object() || !defaults.is_object()) return;
  for (const auto& [name, value] : defaults.items()) {
    auto it = target.find(name);
    if (it == target.end())
      target[name] = value;
    else
      add_missing(*it, value);
  }
}

// The template merged into a file's values: `patch` member by member, `defaults` where
// missing, and in each shared list our entries first, then the user's that ours do not replace.
void put_shared_entries(Json& file, const Json& patch, const Json& defaults, const std::vector<SharedList>& lists,
                        const std::vector<Json>& ours) {
  deep_merge(file, patch);
  add_missing(file, defaults);
  for (std::size_t i = 0; i < lists.size(); ++i) {
    Json& slot = json_slot(file, lists[i].path);
    Json kept = without_entries(slot, [&](const Json& entry) {
      for (const Json& mine : ours[i])
        if (same_member(entry, mine, lists[i].match)) return true;
      return false;
    });
    Json merged = ours[i];
    for (Json& entry : kept) merged.push_back(std::move(entry));
    slot = std::move(merged);
  }
}

}  // namespace

WriteResult edit_json_entries(const FileEdit& edit, const ProfileValues& values) {
  auto path = file_path(edit.file);
  if (!path) return std::unexpected(path.error());
  Json patch = fill_in_json(edit.json, values);
  const std::vector<Json> ours = take_lists(patch, edit.lists);
  const Json defaults = edit.defaults.empty() ? Json::object() : fill_in_json(edit.defaults, values);
  return update_json_file(
      *path,
      [&](Json& file) { put_shared_entries(file, patch, defaults, edit.lists, ours); },
      edit.owner_only ? FileAccess::owner_only : FileAccess::keep, read_as(edit.file, values));
}

WriteResult edit_yaml_entries(const FileEdit& edit, const ProfileValues& values) {
  auto path = file_path(edit.file);
  if (!path) return std::unexpected(path.error());
  Json patch = fill_in_json(edit.json, values);
  const std::vector<Json> ours = take_lists(patch, edit.lists);
  const Json defaults = edit.defaults.empty() ? Json::object() : fill_in_json(edit.defaults, values);
  return update_yaml_file(
      *path,
      [&](Json& file) -> WriteResult {
        put_shared_entries(file, patch, defaults, edit.lists, ours);
        return {};
      },
      edit.owner_only ? FileAccess::owner_only : FileAccess::keep, {}, values.replace_unreadable);
}

}  // namespace orvane
