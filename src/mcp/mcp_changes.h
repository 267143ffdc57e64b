// Changes to Orvane's list of MCP servers, written through to every tool the server is on for: each
// tool's file is changed through its record's MCP place, recorded in the history first, and only the
// entry of that server is touched.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "catalogue/tool_record.h"
#include "formats/json_pretty.h"
#include "mcp/mcp_server.h"

namespace orvane {

// The records of the tools that keep MCP servers, in the catalogue's order.
std::vector<const ToolRecord*> mcp_tool_records();

// Adds `definition` (the form of server_from_json) and switches it on for the tools it names.
std::expected<McpServer, std::string> add_mcp_server(const Json& definition);
// Replaces the server `name` with `definition` (which may rename it) in the list and in every tool it is
// on for; the tools it names are the ones it is on for afterwards.
std::expected<McpServer, std::string> edit_mcp_server(const std::string& name, const Json& definition);
// Takes the server out of every tool it is on for, then out of the list.
std::expected<void, std::string> remove_mcp_server(const std::string& name);
// Switches the server on or off for one tool.
std::expected<McpServer, std::string> switch_mcp_server(const std::string& name, const std::string& tool_id, bool on);

}  // namespace orvane
