// Writer steps for files that hold lists of entries shared with the user: a template merged into a JSON or
// YAML file, where each shared list keeps the user's entries after ours and loses only the entries ours
// replace.
#include "catalogue/probe.h"
#include "catalogue/tool_records.h"
#include "formats/yaml_mapping.h"
#include "profiles/writers.h"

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

// YAML nodes of a JSON value: strings tagged as strings, so that they are written back as strings.
YAML::Node yaml_of(const Json& value) {
  if (value.is_object()) {
    YAML::Node map(YAML::NodeType::Map);
    for (const auto& [name, item] : value.items()) map[name] = yaml_of(item);
    return map;
  }
  if (value.is_array()) {
    YAML::Node list(YAML::NodeType::Sequence);
    for (const Json& item : value) list.push_back(yaml_of(item));
    return list;
  }
  if (value.is_string()) {
    YAML::Node text(value.get<std::string>());
    text.SetTag("!");
    return text;
  }
  if (value.is_null()) return YAML::Node(YAML::NodeType::Null);
  return YAML::Node(value.dump());
}

bool yaml_key_is(const YAML::Node& key, std::string_view name) {
  return key.IsScalar() && key.Scalar() == name;
}

// The value of the member `name` of a map; none when there is no such member (or no map).
std::optional<YAML::Node> yaml_child(const YAML::Node& map, std::string_view name) {
  if (map.IsMap())
    for (const auto& member : map)
      if (yaml_key_is(member.first, name)) return member.second;
  return std::nullopt;
}

// `patch` merged into `target` member by member; `only_missing` adds members and never replaces one.
// Maps are rebuilt, never changed in place: assigning to a yaml-cpp node changes every alias of it
// elsewhere in the file.
YAML::Node yaml_merged(const YAML::Node& target, const YAML::Node& patch, bool only_missing) {
  if (!target.IsMap() || !patch.IsMap()) return only_missing ? target : patch;
  YAML::Node out(YAML::NodeType::Map);
  for (const auto& member : target) {
    const auto change = member.first.IsScalar() ? yaml_child(patch, member.first.Scalar()) : std::nullopt;
    out[member.first] = change ? yaml_merged(member.second, *change, only_missing) : member.second;
  }
  for (const auto& change : patch)
    if (!change.first.IsScalar() || !yaml_child(target, change.first.Scalar()))
      out[change.first] = change.second;
  return out;
}

// `root` with the list at `path` replaced by `list`, maps made on the way.
YAML::Node yaml_with(const YAML::Node& root, const Path& path, std::size_t at, const YAML::Node& list) {
  if (at == path.size()) return list;
  const YAML::Node child = yaml_with(yaml_child(root, path[at]).value_or(YAML::Node()), path, at + 1, list);
  YAML::Node patch(YAML::NodeType::Map);
  patch[std::string(path[at])] = child;
  return yaml_merged(root.IsMap() ? root : YAML::Node(YAML::NodeType::Map), patch, false);
}

std::optional<YAML::Node> yaml_at(const YAML::Node& root, const Path& path, std::size_t at = 0) {
  if (at == path.size()) return root;
  auto child = yaml_child(root, path[at]);
  return child ? yaml_at(*child, path, at + 1) : std::nullopt;
}

bool yaml_same_member(const YAML::Node& entry, const Json& ours, std::string_view member) {
  if (!ours.is_object() || !ours.contains(member)) return false;
  const auto value = yaml_child(entry, member);
  if (!value || !value->IsScalar()) return false;
  const Json& wanted = ours[std::string(member)];
  return value->Scalar() == (wanted.is_string() ? wanted.get<std::string>() : wanted.dump());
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
      [&](Json& file) {
        deep_merge(file, patch);
        add_missing(file, defaults);
        for (std::size_t i = 0; i < edit.lists.size(); ++i) {
          const SharedList& list = edit.lists[i];
          Json& slot = json_slot(file, list.path);
          Json kept = without_entries(slot, [&](const Json& entry) {
            for (const Json& mine : ours[i])
              if (same_member(entry, mine, list.match)) return true;
            return false;
          });
          Json merged = ours[i];
          for (Json& entry : kept) merged.push_back(std::move(entry));
          slot = std::move(merged);
        }
      },
      edit.owner_only ? FileAccess::owner_only : FileAccess::keep, read_as(edit.file, values));
}

WriteResult edit_yaml_entries(const FileEdit& edit, const ProfileValues& values) {
  auto path = file_path(edit.file);
  if (!path) return std::unexpected(path.error());
  std::optional<YAML::Node> file;
  if (auto text = read_text_file(*path)) file = parse_yaml_mapping(*text);
  if (!file) {
    if (auto kept = back_up_unusable_file(*path); !kept) return kept;
    file = YAML::Node(YAML::NodeType::Map);
  }
  Json patch = fill_in_json(edit.json, values);
  const std::vector<Json> ours = take_lists(patch, edit.lists);
  YAML::Node out = yaml_merged(*file, yaml_of(patch), false);
  if (!edit.defaults.empty()) out.reset(yaml_merged(out, yaml_of(fill_in_json(edit.defaults, values)), true));
  for (std::size_t i = 0; i < edit.lists.size(); ++i) {
    const SharedList& list = edit.lists[i];
    YAML::Node merged(YAML::NodeType::Sequence);
    for (const Json& mine : ours[i]) merged.push_back(yaml_of(mine));
    const auto existing = yaml_at(out, list.path);
    if (existing && existing->IsSequence())
      for (const YAML::Node& entry : *existing) {
        bool replaced = false;
        for (const Json& mine : ours[i]) replaced = replaced || yaml_same_member(entry, mine, list.match);
        if (!replaced) merged.push_back(entry);
      }
    out.reset(yaml_with(out, list.path, 0, merged));
  }
  auto text = render_yaml(out);
  if (!text) return std::unexpected("序列化失败: " + text.error());
  return write_text_file(*path, *text, edit.owner_only ? FileAccess::owner_only : FileAccess::keep);
}

}  // namespace orvane
