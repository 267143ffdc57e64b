#include "mcp/mcp_entries.h"

namespace orvane {
namespace {

void put_if_any(Json& entry, std::string_view key, const std::map<std::string, std::string>& values) {
  if (!values.empty()) entry[std::string(key)] = values;
}

std::map<std::string, std::string> text_members(const Json& entry, std::string_view key) {
  std::map<std::string, std::string> out;
  auto found = entry.find(std::string(key));
  if (found == entry.end() || !found->is_object()) return out;
  for (const auto& [name, value] : found->items())
    if (value.is_string()) out[name] = value.get<std::string>();
  return out;
}

std::string text_at(const Json& entry, std::string_view key) {
  auto found = entry.find(std::string(key));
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
    if (!place.stdio_type.empty()) entry["type"] = place.stdio_type;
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
    if (!type.empty()) entry["type"] = type;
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
  for (std::string_view key : {std::string_view("type"), std::string_view("command"), std::string_view("args"),
                               place.env_key, place.url_key, place.http_url_key, place.headers_key})
    kept.erase(std::string(key));
  kept.update(entry);
  return kept;
}

std::optional<McpServer> server_from_entry(const McpPlace& place, const std::string& name, const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  McpServer server;
  server.name = name;
  const Json* command = entry.contains("command") ? &entry["command"] : nullptr;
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
  if (!server.command.empty()) {
    server.transport = McpTransport::stdio;
    server.env = text_members(entry, place.env_key);
    return server;
  }

  const std::string http_url = text_at(entry, place.http_url_key), url = text_at(entry, place.url_key);
  if (place.http_url_key != place.url_key && !http_url.empty()) {
    server.transport = McpTransport::http;
    server.url = http_url;
  } else if (!url.empty()) {
    server.url = url;
    auto typed = transport_of_type(text_at(entry, "type"));
    server.transport = typed ? *typed : transport_of_type(place.untyped_url).value_or(McpTransport::http);
  } else {
    return std::nullopt;
  }
  server.headers = text_members(entry, place.headers_key);
  return server;
}

}  // namespace orvane
