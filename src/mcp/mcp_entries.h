// One server as a tool keeps it: the entry its record's MCP place describes (McpPlace in
// catalogue/tool_record.h), and back.
#pragma once

#include <optional>
#include <string>

#include "catalogue/tool_record.h"
#include "mcp/mcp_server.h"

namespace orvane {

// Whether the tool can take this kind of server.
bool place_takes(const McpPlace& place, McpTransport transport);

// The server's entry in the tool's own form (its name is the entry's key, its tools are not written).
Json entry_for(const McpPlace& place, const McpServer& server);

// entry_for laid over the tool's own entry of that server (when there is one): the members Orvane does
// not write, such as a timeout or a trust flag, stay.
Json entry_over(const McpPlace& place, const McpServer& server, const Json* current);

// The server an entry of the tool describes, named `name`; none when the entry is not one Orvane can
// read (neither a command nor an address).
std::optional<McpServer> server_from_entry(const McpPlace& place, const std::string& name, const Json& entry);

}  // namespace orvane
