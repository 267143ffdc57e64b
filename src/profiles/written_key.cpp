#include "profiles/written_key.h"

#include <yaml-cpp/yaml.h>

#include <sstream>
#include <toml++/toml.h>

#include "catalogue/catalogue.h"
#include "catalogue/probe.h"
#include "catalogue/tool_config.h"
#include "catalogue/tool_records.h"
#include "history/secret_mask.h"
#include "profiles/env_values.h"
#include "profiles/writers.h"

namespace orvane {
namespace {

// Filled in for {key} to find where a template puts the key.
constexpr std::string_view kKeyMark = "\x01orvane-key\x01";
using MarkPath = std::vector<std::string>;

std::optional<MarkPath> path_to_mark(const Json& node, MarkPath& path) {
  if (node.is_string() && node.get<std::string>() == kKeyMark) return path;
  if (!node.is_object()) return std::nullopt;
  for (const auto& [name, item] : node.items()) {
    path.push_back(name);
    if (auto found = path_to_mark(item, path)) return found;
    path.pop_back();
  }
  return std::nullopt;
}

std::optional<std::string> non_empty(std::optional<std::string> value) {
  return value && !value->empty() ? value : std::nullopt;
}

std::optional<std::string> in_json(const std::string& text, const MarkPath& path) {
  Json doc = Json::parse(text, nullptr, false);
  const Json* node = &doc;
  for (const std::string& step : path) {
    if (!node->is_object() || !node->contains(step)) return std::nullopt;
    node = &(*node)[step];
  }
  return node->is_string() ? non_empty(node->get<std::string>()) : std::nullopt;
}

std::optional<std::string> in_toml(const std::string& text, const std::vector<std::string_view>& path) {
  const toml::table doc = toml::parse(text);
  toml::node_view<const toml::node> node(doc);
  for (std::string_view step : path) node = node[step];
  return non_empty(node.value_exact<std::string>());
}

std::optional<std::string> in_yaml(const std::string& text, const std::vector<std::string_view>& path) {
  YAML::Node node = YAML::Load(text);
  for (std::string_view step : path) {
    if (!node.IsMap()) return std::nullopt;
    node = node[std::string(step)];
  }
  return node.IsScalar() ? non_empty(node.Scalar()) : std::nullopt;
}

// The last NAME=VALUE line of the name wins, as for a shell or a dotenv reader.
std::optional<std::string> in_env(const std::string& text, std::string_view name) {
  std::optional<std::string> value;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::string_view rest(line);
    if (rest.starts_with("export ")) rest.remove_prefix(7);
    if (rest.starts_with(name) && rest.substr(name.size()).starts_with('='))
      value = env_value_unquoted(rest.substr(name.size() + 1));
  }
  return non_empty(value);
}

std::optional<std::string> key_in_edit(const FileEdit& edit, const std::string& text) {
  const auto key_setting = [&]() -> const Setting* {
    for (const Setting& setting : edit.values)
      if (setting.text == "{key}" && !setting.path.empty()) return &setting;
    return nullptr;
  };
  switch (edit.kind) {
    case FileEdit::Kind::json_merge: {
      MarkPath path;
      auto found = path_to_mark(fill_in_json(edit.json, {"", std::string(kKeyMark), ""}), path);
      return found ? in_json(text, *found) : std::nullopt;
    }
    case FileEdit::Kind::toml_set:
      if (const Setting* setting = key_setting()) return in_toml(text, setting->path);
      return std::nullopt;
    case FileEdit::Kind::yaml_set:
      if (const Setting* setting = key_setting()) return in_yaml(text, setting->path);
      return std::nullopt;
    case FileEdit::Kind::env_set:
      if (const Setting* setting = key_setting()) return in_env(text, setting->path.front());
      return std::nullopt;
    default:
      return std::nullopt;  // lists of entries and the tool's own command keep the key where we do not read
  }
}

}  // namespace

std::optional<std::string> written_key(const ToolRecord& record) {
  for (const FileEdit& edit : record.writer) {
    auto path = file_path(edit.file);
    if (!path) continue;
    auto text = read_text_file(*path);
    if (!text) continue;
    try {
      if (auto key = key_in_edit(edit, *text)) return key;
    } catch (const std::exception&) {
      // A file that does not parse holds no key we can show.
    }
  }
  return std::nullopt;
}

CommandResult found_key_command(const Args& args) {
  const ToolRecord* record = find_record(args.text("toolId"));
  if (!record) return std::unexpected(std::string("不支持的工具"));
  auto key = written_key(*record);
  if (!key) return Value(nullptr);
  std::string route;
  if (auto config = config_path(record->id))
    if (auto text = read_text_file(*config))
      if (auto found = recognise_route(*text)) route = *found == Route::relay ? "relay" : "official";
  std::string masked = mask_secret(*key);
  if (masked == *key) masked = "****";  // too short to show any of it
  Value v{{"masked", masked}, {"route", route}};
  if (args.flag("reveal")) v["key"] = *key;
  return v;
}

}  // namespace orvane
