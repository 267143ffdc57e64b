// The MCP commands of the command table: Orvane's list of MCP servers, written into the tools' own files.
#pragma once

#include "app/command.h"

namespace orvane {

// {"servers": [...], "imported": import result or null}: the list (imported on first use), each server
// masked, with "missing": the tools it is on for whose file no longer has it.
CommandResult list_mcp_servers_command(const Args& args);
CommandResult add_mcp_server_command(const Args& args);     // {server}
CommandResult edit_mcp_server_command(const Args& args);    // {name, server}
CommandResult remove_mcp_server_command(const Args& args);  // {name}
CommandResult switch_mcp_server_command(const Args& args);  // {name, toolId, on}
CommandResult import_mcp_servers_command(const Args& args);
// Runs the server test (mcp_probe.h), 30 seconds at most.
CommandResult test_mcp_server_command(const Args& args);    // {name}

}  // namespace orvane
