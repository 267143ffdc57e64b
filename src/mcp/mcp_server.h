// One MCP server of Orvane's own list: how it is started or reached, and the tools it is on for.
#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/json_pretty.h"

namespace orvane {

enum class McpTransport { stdio, http, sse };

struct McpServer {
  std::string name;
  McpTransport transport = McpTransport::stdio;
  // stdio
  std::string command;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  // http and sse
  std::string url;
  std::map<std::string, std::string> headers;
  // The ids of the tools it is on for, in the catalogue's order.
  std::vector<std::string> tools;
};

// "stdio", "http", "sse".
std::string_view transport_name(McpTransport transport);
// The kind as the interface names it: "本地命令（stdio）", "远程（HTTP）", "远程（SSE）".
std::string_view transport_label(McpTransport transport);

// Whether two servers are started or reached the same way: same kind of transport family, the same
// command line and environment, or the same address and headers. The name and the tools do not count.
bool same_definition(const McpServer& a, const McpServer& b);

// What the server runs or reaches, in one line: "npx -y server /tmp" or the address.
std::string definition_text(const McpServer& server);

// The stored form: {"name", "transport", "command", "args", "env", "url", "headers", "tools"} (members
// of the other transport left out).
Json server_json(const McpServer& server);
// The server as the interface and the command line show it: every environment value and header value
// masked (they often hold keys).
Json shown_server_json(const McpServer& server);

// A server from the stored form or from the arguments of add/edit; "MCP 服务…" texts name what is
// wrong. `earlier`, when given, is the server being edited: an environment value or header given as
// null keeps its value there (the interface never receives the real values).
std::expected<McpServer, std::string> server_from_json(const Json& json, const McpServer* earlier = nullptr);

}  // namespace orvane
