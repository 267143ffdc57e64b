/*
 * Reads and writes the MCP server entries in a tool's own settings file, in the form its place
 * names: a JSON object of entries under a key path, TOML tables under that path, or a YAML list
 * whose items carry their names. Each format is first parsed into an editable document. Reads turn
 * the entries into JSON keyed by server name. Writes change only the one named entry and write the
 * file with owner-only access. A missing file reads as empty, while a file that cannot be parsed
 * fails and nothing is written.
 */
#include "mcp/mcp_files.h"

#include <algorithm>
#include <sstream>

#include <toml++/toml.h>

#include "catalogue/probe.h"
#include "catalogue/tool_config.h"
#include "catalogue/tool_records.h"
#include "formats/json_edit.h"
#include "formats/toml_edit.h"
#include "formats/yaml_mapping.h"
#include "platform/process.h"
#include "profiles/file_helpers.h"
#include "profiles/yaml_file.h"

namespace orvane {
namespace {

using Failure = std::unexpected<std::string>;

std::string unusable(const std::filesystem::path& path, std::string_view kind) {
  return "无法读取 " + lossy_utf8(path.string()) + "：不是有效的 " + std::string(kind) + "，未做修改";
}

// The file's text; empty when it is missing or blank. Fails when it is there but cannot be read as text.
std::expected<std::string, std::string> file_text(const std::filesystem::path& path, std::string_view kind) {
  auto file = read_regular_file(path);
  if (!file) return platform::os_failure("无法读取 " + lossy_utf8(path.string()) + "：", file.error());
  if (!*file) return std::string();
  // Text that is not valid UTF-8 is refused rather than converted, so nothing is written over it.
  if (!is_valid_utf8((*file)->bytes)) return Failure(unusable(path, kind));
  return std::move((*file)->bytes);
}

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The file's JSON document in its tool's dialect; an empty one when the file is missing or blank.
std::expected<json_edit::Document, std::string> json_document(const McpPlace& place, const std::filesystem::path& path) {
  auto text = file_text(path, "JSON");
  if (!text) return Failure(text.error());
  auto document = json_edit::parse(*text, place.file.json);
  if (!document) return Failure("无法读取 " + lossy_utf8(path.string()) + "：" + document.error() + "，未做修改");
  // A null top level becomes an empty object so that entries can be added; a top level of any
  // other kind fails.
  if (document->value.is_null()) document->value = Json::object();
  if (!document->value.is_object()) return Failure(unusable(path, "JSON"));
  return std::move(*document);
}

std::expected<toml_edit::Document, std::string> toml_document(const std::filesystem::path& path) {
  auto text = file_text(path, "TOML");
  if (!text) return Failure(text.error());
  auto document = toml_edit::parse(*text);
  if (!document) return Failure(unusable(path, "TOML"));
  return std::move(*document);
}

// The object at the key path, created where missing; null when a value on the path is not an object.
Json* object_at(Json& document, const McpPlace& place, bool create) {
  Json* node = &document;
  // The root is an object here because json_document refuses anything else, and each key on the
  // place's path must lead to another object.
  for (std::string_view key : place.key) {
    auto found = node->find(std::string(key));
    if (found == node->end()) {
      if (!create) return nullptr;
      found = node->emplace(std::string(key), Json::object()).first;
    }
    // An existing member that is not an object blocks the path even when create is set; it is
    // never overwritten.
    if (!found->is_object()) return nullptr;
    node = &*found;
  }
  return node;
}

// A place key {"a", "b"} with name "s" gives {"a", "b", "s"}, the table path of that server.
std::vector<std::string> key_path(const McpPlace& place, const std::string& name) {
  std::vector<std::string> path(place.key.begin(), place.key.end());
  path.push_back(name);
  return path;
}

std::vector<std::string> texts(const Json& list) {
  std::vector<std::string> out;
  // Expects strings only; callers check all_texts first.
  for (const Json& item : list) out.push_back(item.get<std::string>());
  return out;
}

bool all_texts(const Json& value) {
  // Checks the elements of a list and the values of an object alike.
  return std::all_of(value.begin(), value.end(), [](const Json& item) { return item.is_string(); });
}

// The entry as TOML section values: what entry_for makes (texts, lists and tables of texts), and the
// booleans and integers a tool's own entry may carry beside them. Fails on anything else, which a
// whole-section write would lose.
std::expected<toml_edit::SectionEntries, std::string> section_entries(const Json& entry, const std::string& name) {
  toml_edit::SectionEntries out;
  for (const auto& [key, value] : entry.items()) {
    if (value.is_string())
      out.emplace_back(key, value.get<std::string>());
    else if (value.is_boolean())
      out.emplace_back(key, value.get<bool>());
    else if (value.is_number_integer())
      out.emplace_back(key, value.get<std::int64_t>());
    else if (value.is_array() && all_texts(value))
      out.emplace_back(key, texts(value));
    else if (value.is_object() && all_texts(value))
      out.emplace_back(key, value.get<std::map<std::string, std::string>>());
    else
      return Failure("MCP 服务 " + name + " 的设置 " + key + " 形式复杂，Orvane 无法改写，请手动修改");
  }
  // In the order the tool itself writes them: what runs or is reached first.
  auto rank = [](const std::string& key) {
    constexpr std::string_view first[] = {"type", "command", "args", "url"};
    // type, command, args and url rank 0 to 3 and any other key ranks 4. So
    // {"env","args","command"} sorts to command, args, env, and the stable sort keeps the other
    // keys in their order.
    return std::find(std::begin(first), std::end(first), key) - std::begin(first);
  };
  std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
  return out;
}

std::expected<std::map<std::string, Json>, std::string> toml_entries(const McpPlace& place,
                                                                     const std::filesystem::path& path) {
  auto document = toml_document(path);
  if (!document) return Failure(document.error());
  std::map<std::string, Json> out;
  toml::table root;
  try {
    // The edit document is rendered and parsed again with toml++ to read its values; a rendering
    // that toml++ rejects counts as an unusable file.
    root = toml::parse(toml_edit::render(*document));
  } catch (const toml::parse_error&) {
    return Failure(unusable(path, "TOML"));
  }
  const toml::node* node = &root;
  for (std::string_view key : place.key) {
    const toml::table* table = node->as_table();
    node = table ? table->get(key) : nullptr;
    // A missing key on the way, or a key under a non-table, gives no entries rather than a
    // failure.
    if (!node) return out;
  }
  const toml::table* servers = node->as_table();
  if (!servers) return out;
  for (const auto& [name, value] : *servers) {
    const toml::table* table = value.as_table();
    // Members that are not tables, and tables whose JSON does not parse back, are skipped.
    if (!table) continue;
    std::ostringstream json;
    json << toml::json_formatter{*table};
    if (auto entry = parse_json(json.str())) out.emplace(std::string(name.str()), std::move(*entry));
  }
  return out;
}

std::expected<YAML::Node, std::string> yaml_document(const std::filesystem::path& path) {
  auto text = file_text(path, "YAML");
  if (!text) return Failure(text.error());
  // A blank file reads as an empty map rather than as a parse failure.
  if (blank(*text)) return YAML::Node(YAML::NodeType::Map);
  std::optional<YAML::Node> document = parse_yaml_mapping(*text);
  // When the text does not parse as a mapping, config_parse_error is asked for a precise reason;
  // the generic message is used only when it has none.
  if (auto broken = document ? std::nullopt : config_parse_error(ConfigFormat::yaml, *text))
    return Failure("配置文件有误：" + lossy_utf8(path.string()) + " " + *broken + "，未做修改");
  if (!document) return Failure(unusable(path, "YAML"));
  return std::move(*document);
}

std::optional<YAML::Node> yaml_member(const YAML::Node& map, std::string_view key) {
  if (map.IsMap())
    for (const auto& member : map)
      if (member.first.IsScalar() && member.first.Scalar() == key) return member.second;
  return std::nullopt;
}

// The node at the place's key path; none where a member on the way is missing. (Never assigned to a
// yaml-cpp node on the way: that would change the node it refers to.)
std::optional<YAML::Node> yaml_servers(const YAML::Node& node, const McpPlace& place, std::size_t at = 0) {
  if (at == place.key.size()) return node;
  auto child = yaml_member(node, place.key[at]);
  return child ? yaml_servers(*child, place, at + 1) : std::nullopt;
}

// The name an entry of the list gives its server; empty when it gives none.
std::string yaml_entry_name(const YAML::Node& entry, const McpPlace& place) {
  auto name = yaml_member(entry, place.name_key);
  return name && name->IsScalar() ? name->Scalar() : std::string();
}

std::expected<std::map<std::string, Json>, std::string> yaml_list_entries(const McpPlace& place,
                                                                     const std::filesystem::path& path) {
  auto document = yaml_document(path);
  if (!document) return Failure(document.error());
  std::map<std::string, Json> out;
  auto servers = yaml_servers(*document, place);
  // A server member that is anything but a list gives no entries.
  if (!servers || !servers->IsSequence()) return out;
  for (const YAML::Node& item : *servers) {
    const std::string name = yaml_entry_name(item, place);
    // Items with no name, and items that do not convert to JSON, are skipped.
    std::optional<Json> entry = name.empty() ? std::nullopt : json_of_yaml(item);
    if (!entry) continue;
    // The name becomes the map key, so it is dropped from the entry; when two items share a name,
    // emplace keeps the first.
    entry->erase(std::string(place.name_key));
    out.emplace(name, std::move(*entry));
  }
  return out;
}

// The entry as the list holds it: its name first.
Json yaml_named_entry(const McpPlace& place, const std::string& name, const Json& entry) {
  Json out = {{std::string(place.name_key), name}};
  out.update(entry);
  return out;
}

// The entry of that name replaced in its place, appended, or taken out; every other entry stays as it is.
std::expected<void, std::string> write_yaml_entry(const McpPlace& place, const std::filesystem::path& path,
                                                  const std::string& name, const std::optional<Json>& entry) {
  auto edit = [&](Json& document) -> std::expected<void, std::string> {
    Json* servers = &document;
    for (std::string_view key : place.key) {
      // Writing turns a missing or null level into an object; removing stops with no change at the
      // first missing key.
      if (servers->is_null() && entry) *servers = Json::object();
      if (!servers->is_object()) break;
      auto found = servers->find(std::string(key));
      if (found == servers->end() && !entry) return {};
      // A missing key is added as null here. It becomes an object on the next step, or a list
      // after the loop.
      servers = found == servers->end() ? &(*servers)[std::string(key)] : &*found;
    }
    if (servers->is_null() && entry) *servers = Json::array();
    // Removing from a file that has no server list succeeds with no change; writing into a
    // non-list fails.
    if (!servers->is_array()) {
      if (!entry) return {};
      return Failure("无法写入 " + lossy_utf8(path.string()) + "：其中的 MCP 服务设置不是列表，未做修改");
    }
    auto named = [&](const Json& item) {
      return item.is_object() && item.value(std::string(place.name_key), Json()) == Json(name);
    };
    Json list = Json::array();
    bool found = false;
    // The list is rebuilt in order: the first item of that name is replaced or dropped, later
    // items of that name are dropped, and every other item is copied.
    for (const Json& item : *servers) {
      if (!named(item)) {
        list.push_back(item);
      } else if (!found) {
        found = true;
        if (entry) list.push_back(yaml_named_entry(place, name, *entry));
      }
    }
    // A name that is not yet in the list is appended at its end.
    if (!found && entry) list.push_back(yaml_named_entry(place, name, *entry));
    *servers = std::move(list);
    return {};
  };
  return update_yaml_file(path, edit, FileAccess::owner_only);
}

}  // namespace

// Parses text in the place's format into JSON, without the file or the key path; any parse failure
// gives none.
std::optional<Json> mcp_document(const McpPlace& place, std::string_view text) {
  if (place.kind == McpPlace::Kind::json_map) {
    auto document = json_edit::parse(text, place.file.json);
    return document ? std::optional(std::move(document->value)) : std::nullopt;
  }
  if (place.kind == McpPlace::Kind::yaml_list) {
    auto document = parse_yaml_mapping(text);
    return document ? json_of_yaml(*document) : std::nullopt;
  }
  // Every other kind is TOML, converted to JSON through toml++'s JSON formatter.
  try {
    std::ostringstream json;
    json << toml::json_formatter{toml::parse(text)};
    return parse_json(json.str());
  } catch (const toml::parse_error&) {
    return std::nullopt;
  }
}

std::expected<std::filesystem::path, std::string> mcp_file_path(const McpPlace& place) {
  return file_path(place.file);
}

std::expected<std::map<std::string, Json>, std::string> read_mcp_entries(const McpPlace& place) {
  auto path = mcp_file_path(place);
  if (!path) return Failure(path.error());
  // Every kind other than TOML and YAML is read as a JSON map.
  if (place.kind == McpPlace::Kind::toml_tables) return toml_entries(place, *path);
  if (place.kind == McpPlace::Kind::yaml_list) return yaml_list_entries(place, *path);
  auto document = json_document(place, *path);
  if (!document) return Failure(document.error());
  std::map<std::string, Json> out;
  // A key path that is missing, or blocked by a non-object, gives no entries rather than an error.
  if (const Json* servers = object_at(document->value, place, false))
    for (const auto& [name, entry] : servers->items()) out.emplace(name, entry);
  return out;
}

// An entry adds or replaces the server, and none removes it.
std::expected<void, std::string> write_mcp_entry(const McpPlace& place, const std::string& name,
                                                 const std::optional<Json>& entry) {
  auto path = mcp_file_path(place);
  if (!path) return Failure(path.error());
  if (place.kind == McpPlace::Kind::yaml_list) return write_yaml_entry(place, *path, name, entry);
  if (place.kind == McpPlace::Kind::toml_tables) {
    auto document = toml_document(*path);
    if (!document) return Failure(document.error());
    // write_if_changed compares the new text with this rendering from before the change.
    const std::string original = toml_edit::render(*document);
    if (entry) {
      auto values = section_entries(*entry, name);
      if (!values) return Failure(values.error());
      if (auto put = toml_edit::put_section(*document, key_path(place, name), *values); !put) return put;
    } else {
      auto removed = toml_edit::remove_table(*document, key_path(place, name));
      if (!removed) return Failure(removed.error());
      // Removing a table that is not there writes nothing.
      if (!*removed) return {};
    }
    return write_if_changed(*path, original, toml_edit::render(*document), FileAccess::owner_only);
  }
  auto document = json_document(place, *path);
  if (!document) return Failure(document.error());
  // The edit goes into a copy, so the document's own value stays for the comparison and for
  // rewrite.
  Json value = document->value;
  // The path is created only when writing.
  Json* servers = object_at(value, place, entry.has_value());
  if (!servers) {
    if (!entry) return {};
    return Failure("无法写入 " + lossy_utf8(path->string()) + "：其中的 MCP 服务设置不是对象，未做修改");
  }
  if (entry)
    (*servers)[name] = *entry;
  else if (servers->erase(name) == 0)
    return {};
  // An entry that matches what the file already holds causes no rewrite.
  if (value == document->value) return {};
  // json_edit::rewrite turns the document's old text and the new value into the new text; if it
  // fails, the function returns before anything is written.
  auto text = json_edit::rewrite(*document, value);
  if (!text) return Failure("无法写入 " + lossy_utf8(path->string()) + "：" + text.error());
  return write_if_changed(*path, document->text, *text, FileAccess::owner_only);
}

}  // namespace orvane
