// The writer steps that edit one file of a plain format: a JSON merge, TOML values edited in place, a
// YAML options mapping, NAME=VALUE lines.
#include "catalogue/probe.h"
#include "catalogue/tool_records.h"
#include "profiles/toml_file.h"
#include "profiles/writers.h"
#include "profiles/yaml_file.h"

namespace orvane {
namespace {

// A record without owner_only leaves an existing file's mode as it is.
FileAccess access_of(const FileEdit& edit) {
  return edit.owner_only ? FileAccess::owner_only : FileAccess::keep;
}

// Steps are joined by dots: {"a","b"} gives "a.b", and an empty path gives an empty string.
std::string joined(const std::vector<std::string_view>& path) {
  std::string out;
  for (std::string_view step : path) out += (out.empty() ? "" : ".") + std::string(step);
  return out;
}

}  // namespace

WriteResult edit_json(const FileEdit& edit, const ProfileValues& values) {
  auto path = file_path(edit.file);
  if (!path) return std::unexpected(path.error());
  // Placeholders are filled before the merge, so deep_merge sees only final values.
  const Json patch = fill_in_json(edit.json, values);
  return update_json_file(
      *path,
      [&](Json& file) {
        deep_merge(file, patch);
        // Removal runs after the merge, so a name both patched and listed ends up absent; only
        // top-level members are erased.
        for (std::string_view name : edit.remove) file.erase(std::string(name));
      },
      access_of(edit), read_as(edit.file, values));
}

WriteResult edit_toml(const FileEdit& edit, const ProfileValues& values) {
  auto path = file_path(edit.file);
  if (!path) return std::unexpected(path.error());
  // The same bytes feed the parser and write_if_changed, so a render equal to them skips the
  // write.
  auto bytes = bytes_for_edit(*path);
  if (!bytes) return std::unexpected(bytes.error());
  auto document = read_toml_for_edit(*path, *bytes, values.replace_unreadable);
  if (!document) return std::unexpected(document.error());
  std::vector<TomlSetting> settings;
  for (const Setting& setting : edit.values) {
    TomlSetting toml{{setting.path.begin(), setting.path.end()}, std::string()};
    // A flag wins over a number, and a number wins over the filled-in text.
    if (setting.flag)
      toml.value = *setting.flag;
    else if (setting.number)
      toml.value = *setting.number;
    else
      toml.value = fill_in(setting.text, values);
    settings.push_back(std::move(toml));
  }
  if (auto set = set_toml_values(*document, settings); !set) return set;
  // Top-level keys are removed after the values are set, so a listed key is gone even if a setting
  // wrote it.
  for (std::string_view key : edit.remove) toml_edit::remove_top_level_key(*document, key);
  return write_if_changed(*path, *bytes, toml_edit::render(*document), access_of(edit));
}

WriteResult edit_yaml(const FileEdit& edit, const ProfileValues& values) {
  auto path = file_path(edit.file);
  if (!path) return std::unexpected(path.error());
  std::vector<std::string> keys;  // new keys go in the record's order
  // Each dotted path is one flat key of the mapping, so {"a","b"} sets "a.b", not a nested "b".
  for (const Setting& setting : edit.values) keys.push_back(joined(setting.path));
  return update_yaml_file(
      *path,
      [&](Json& options) -> WriteResult {
        // keys[i] came from edit.values[i], so the index pairs each key with its own text.
        for (std::size_t i = 0; i < keys.size(); ++i) options[keys[i]] = fill_in(edit.values[i].text, values);
        return {};
      },
      access_of(edit), keys, values.replace_unreadable);
}

WriteResult edit_env(const FileEdit& edit, const ProfileValues& values) {
  auto path = file_path(edit.file);
  if (!path) return std::unexpected(path.error());
  EnvPairs pairs;
  // Names are the joined paths, so a one-step path is the variable name itself.
  for (const Setting& setting : edit.values) pairs.emplace_back(joined(setting.path), fill_in(setting.text, values));
  return upsert_env_file(*path, pairs, access_of(edit));
}

}  // namespace orvane
