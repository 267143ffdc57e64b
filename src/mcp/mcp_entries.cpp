/*
 * Converts one server between Orvane's McpServer and the entry a tool keeps for it, taking every
 * key name, type word and shape from the tool's McpPlace. entry_for builds an entry from the
 * server alone. entry_over lays that entry over the tool's current one after clearing every member
 * Orvane writes, so the user's own members stay. server_from_entry reads an entry back, trying a
 * command before an address.
 */
#include "mcp/mcp_entries.h"

#include <vector>

namespace orvane {
namespace {

// The members of a dotted key path: "requestOptions.headers" is {"requestOptions", "headers"}.
std::vector<std::string> steps_of(std::string_view dotted) {
  // A path without dots gives one step, and "a..b" gives {"a", "", "b"}.
  std::vector<std::string> steps;
  for (std::size_t start = 0;;) {
    const std::size_t dot = dotted.find('.', start);
    steps.emplace_back(dotted.substr(start, dot == std::string_view::npos ? dotted.npos : dot - start));
    if (dot == std::string_view::npos) return steps;
    start = dot + 1;
  }
}

const Json* member_at(const Json& entry, std::string_view dotted) {
  const Json* node = &entry;
  for (const std::string& step : steps_of(dotted)) {
    if (!node->is_object()) return nullptr;
    auto found = node->find(step);
    if (found == node->end()) return nullptr;
    node = &*found;
  }
  return node;
}

void put_if_any(Json& entry, std::string_view dotted, const std::map<std::string, std::string>& values) {
  if (values.empty()) return;
  Json* node = &entry;
  // Indexing creates each missing step as an object on the way down.
  for (const std::string& step : steps_of(dotted)) node = &(*node)[step];
  *node = values;
}

// Takes out the member at the dotted path; a map on the way that this leaves empty goes too.
void erase_at(Json& entry, std::string_view dotted) {
  const std::vector<std::string> steps = steps_of(dotted);
  std::vector<Json*> parents = {&entry};
  // Every step but the last must be an existing object, or nothing is erased.
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    auto found = parents.back()->find(steps[i]);
    if (found == parents.back()->end() || !found->is_object()) return;
    parents.push_back(&*found);
  }
  if (parents.back()->erase(steps.back()) == 0) return;
  // Walks back up and drops each parent that is left empty: erasing "requestOptions.headers" from
  // {"requestOptions":{"headers":{}}} empties requestOptions, so it goes too. The entry itself is
  // never dropped.
  for (std::size_t i = parents.size() - 1; i > 0 && parents[i]->empty(); --i) parents[i - 1]->erase(steps[i - 1]);
}

std::map<std::string, std::string> text_members(const Json& entry, std::string_view dotted) {
  std::map<std::string, std::string> out;
  const Json* found = member_at(entry, dotted);
  if (!found || !found->is_object()) return out;
  for (const auto& [name, value] : found->items())
    if (value.is_string()) out[name] = value.get<std::string>();
  return out;
}

std::string text_at(const Json& entry, std::string_view key) {
  auto found = entry.find(std::string(key));
  // Looks up one top-level key, not a dotted path; a missing or non-text member reads as empty.
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The transport a "type" member names, in the words of the tools this program knows.
std::optional<McpTransport> transport_of_type(std::string_view type) {
  if (type == "http" || type == "streamable-http" || type == "streamableHttp" || type == "streamable_http")
    return McpTransport::http;
  if (type == "sse") return McpTransport::sse;
  return std::nullopt;
}

}  // namespace

bool place_takes(const McpPlace& place, McpTransport transport) {
  switch (transport) {
    case McpTransport::stdio:
      return place.stdio;
    case McpTransport::http:
      return place.http;
    case McpTransport::sse:
      return place.sse;
  }
  return false;
}

Json entry_for(const McpPlace& place, const McpServer& server) {
  Json entry = Json::object();
  if (server.transport == McpTransport::stdio) {
    // A type member is written only when the tool has a type word for this transport.
    if (!place.stdio_type.empty()) entry[std::string(place.type_key)] = place.stdio_type;
    // A tool that takes a command list gets {command, args...} as one array, such as ["run",
    // "-x"]; otherwise command and args are separate members.
    if (place.command_list) {
      Json line = Json::array({server.command});
      for (const std::string& arg : server.args) line.push_back(arg);
      entry["command"] = line;
    } else {
      entry["command"] = server.command;
      entry["args"] = server.args;
    }
    put_if_any(entry, place.env_key, server.env);
  } else {
    const bool http = server.transport == McpTransport::http;
    std::string_view type = http ? place.http_type : place.sse_type;
    if (!type.empty()) entry[std::string(place.type_key)] = type;
    // An http address goes under http_url_key, and an sse address goes under url_key.
    entry[std::string(http ? place.http_url_key : place.url_key)] = server.url;
    put_if_any(entry, place.headers_key, server.headers);
  }
  if (!place.extra.empty())
    if (auto extra = parse_json(place.extra); extra && extra->is_object()) entry.update(*extra);
  return entry;
}

Json entry_over(const McpPlace& place, const McpServer& server, const Json* current) {
  Json entry = entry_for(place, server);
  if (!current || !current->is_object()) return entry;
  Json kept = *current;
  // Everything Orvane may have written is taken out first, including the nested wrapper and the
  // other transport's members. Moving a server from stdio to http therefore drops its old command,
  // args and env.
  if (!place.nested.empty()) kept.erase(std::string(place.nested));
  for (std::string_view key : {place.type_key, std::string_view("command"), std::string_view("args"), place.env_key,
                               place.url_key, place.http_url_key, place.headers_key})
    erase_at(kept, key);
  // A member of `extra` the user has changed in the tool's entry (such as a narrower tool filter) stays.
  if (auto extra = parse_json(place.extra); extra && extra->is_object())
    for (const auto& [key, value] : extra->items())
      if (kept.contains(key)) entry.erase(key);
  // A deep merge: with env_key "a.b", a sibling "a.c" the user added survives while "a.b" is
  // replaced. For example, {"command":"x","timeout":60} under a new http server keeps timeout and
  // gains the address.
  kept.update(entry, true);
  return kept;
}

std::optional<McpServer> server_from_entry(const McpPlace& place, const std::string& name, const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  // An entry wrapped in the nested member is read from inside that member only when the outer
  // entry has no command or address of its own. When there is no such wrapper, the outer entry is
  // read as it is.
  if (!place.nested.empty() && !entry.contains("command") && !entry.contains(std::string(place.url_key)) &&
      !entry.contains(std::string(place.http_url_key)))
    if (auto inner = entry.find(std::string(place.nested)); inner != entry.end() && inner->is_object()) {
      McpPlace flat = place;
      flat.nested = {};
      return server_from_entry(flat, name, *inner);
    }
  McpServer server;
  server.name = name;
  const Json* command = entry.contains("command") ? &entry["command"] : nullptr;
  // For an array, the first element is the command and the remaining texts are arguments; an args
  // member is then ignored and non-text elements are skipped.
  if (command && command->is_array() && !command->empty() && (*command)[0].is_string()) {
    server.command = (*command)[0].get<std::string>();
    for (std::size_t i = 1; i < command->size(); ++i)
      if ((*command)[i].is_string()) server.args.push_back((*command)[i].get<std::string>());
  } else if (command && command->is_string() && !command->get_ref<const std::string&>().empty()) {
    server.command = command->get<std::string>();
    if (auto args = entry.find("args"); args != entry.end() && args->is_array())
      for (const Json& arg : *args)
        if (arg.is_string()) server.args.push_back(arg.get<std::string>());
  }
  // An empty command falls through to the address.
  if (!server.command.empty()) {
    server.transport = McpTransport::stdio;
    server.env = text_members(entry, place.env_key);
    return server;
  }

  const std::string http_url = text_at(entry, place.http_url_key), url = text_at(entry, place.url_key);
  // When both keys are the same, http_url equals url, so the address takes the typed branch below.
  if (place.http_url_key != place.url_key && !http_url.empty()) {
    server.transport = McpTransport::http;
    server.url = http_url;
  } else if (!url.empty()) {
    server.url = url;
    auto typed = transport_of_type(text_at(entry, place.type_key));
    // The transport comes from the entry's type word, then from the place's untyped_url word, and
    // otherwise defaults to http.
    server.transport = typed ? *typed : transport_of_type(place.untyped_url).value_or(McpTransport::http);
  } else {
    return std::nullopt;
  }
  server.headers = text_members(entry, place.headers_key);
  return server;
}

}  // namespace orvane
