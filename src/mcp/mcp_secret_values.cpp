/*
 * Collects the environment and header values of MCP servers as texts to mask, both from a tool's
 * MCP file and from Orvane's own server list. mcp_values_in_file picks the tool records whose MCP
 * file is `path`, follows each record's key chain to the servers container and hands every entry
 * to add_entry. add_entry reads the env and headers objects at their dotted paths, then repeats
 * once inside a nested member. Every value goes through add_value, which also adds its
 * JSON-escaped spelling when that differs.
 */
#include "mcp/mcp_secret_values.h"

#include "mcp/mcp_changes.h"
#include "mcp/mcp_files.h"
#include "mcp/mcp_store.h"

namespace orvane {
namespace {

// Empty values are dropped. Example: `a"b` dumps as `"a\"b"`; cutting the first and last character
// gives `a\"b`, which differs, so both `a\"b` and `a"b` are added.
void add_value(std::string value, std::vector<std::string>& out) {
  if (value.empty()) return;
  std::string quoted = Json(value).dump();
  quoted = quoted.substr(1, quoted.size() - 2);
  if (quoted != value) out.push_back(std::move(quoted));
  out.push_back(std::move(value));
}

// The values of the object at the dotted path `at` in `entry`.
void add_members(const Json& entry, std::string_view at, std::vector<std::string>& out) {
  const Json* node = &entry;
  while (!at.empty()) {
    const std::string_view step = at.substr(0, at.find('.'));
    // The min covers the last step, where there is no dot after it: "env.vars" leaves "vars", then
    // "".
    at.remove_prefix(std::min(at.size(), step.size() + 1));
    // A step through a non-object or a missing member gives nothing for that path; an empty path
    // reads the entry's own members.
    if (!node->is_object()) return;
    auto found = node->find(std::string(step));
    if (found == node->end()) return;
    node = &*found;
  }
  if (!node->is_object()) return;
  // A value that is not a string is added as its JSON text, so the number 8080 gives "8080".
  for (const auto& [name, value] : node->items())
    add_value(value.is_string() ? value.get<std::string>() : value.dump(), out);
}

void add_entry(const McpPlace& place, const Json& entry, std::vector<std::string>& out) {
  if (!entry.is_object()) return;
  add_members(entry, place.env_key, out);
  add_members(entry, place.headers_key, out);
  // The nested member is read with `nested` cleared, so the search goes at most one level deeper.
  if (place.nested.empty()) return;
  if (auto inner = entry.find(std::string(place.nested)); inner != entry.end()) {
    McpPlace flat = place;
    flat.nested = {};
    add_entry(flat, *inner, out);
  }
}

}  // namespace

std::vector<std::string> mcp_values_in_file(const std::filesystem::path& path, std::string_view text) {
  std::vector<std::string> out;
  for (const ToolRecord* record : mcp_tool_records()) {
    auto place_path = mcp_file_path(*record->mcp);
    // Paths are compared after lexical normalisation only, so "a/./b" matches "a/b" but a
    // symlinked path does not.
    if (!place_path || place_path->lexically_normal() != path.lexically_normal()) continue;
    std::optional<Json> document = mcp_document(*record->mcp, text);
    if (!document) continue;
    const Json* servers = &*document;
    // Any missing key or non-object on the way gives nothing for this record.
    for (std::string_view key : record->mcp->key) {
      if (!servers->is_object() || !servers->contains(std::string(key))) {
        servers = nullptr;
        break;
      }
      servers = &(*servers)[std::string(key)];
    }
    if (servers && (servers->is_object() || servers->is_array()))
      for (const Json& entry : *servers) add_entry(*record->mcp, entry, out);
  }
  return out;
}

std::vector<std::string> server_secret_values(const McpServer& server) {
  std::vector<std::string> out;
  for (const auto& [name, value] : server.env) add_value(value, out);
  for (const auto& [name, value] : server.headers) {
    add_value(value, out);
    // Only these four spellings are stripped: "Bearer abc" adds "Bearer abc" and "abc", while
    // "BEARER abc" adds only the whole value.
    if (const std::size_t blank = value.find(' '); blank != std::string::npos)
      for (std::string_view scheme : {"Bearer", "bearer", "Basic", "basic"})
        if (std::string_view(value).substr(0, blank) == scheme) add_value(value.substr(blank + 1), out);
  }
  return out;
}

std::vector<std::string> listed_mcp_values() {
  std::vector<std::string> out;
  auto servers = load_mcp_servers();
  // A list that cannot be read and a list never saved both give no values.
  if (!servers || !*servers) return out;
  for (const McpServer& server : **servers)
    for (std::string& value : server_secret_values(server)) out.push_back(std::move(value));
  return out;
}

}  // namespace orvane
