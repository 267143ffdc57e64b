// Orvane's own list of MCP servers: "mcp-servers.json" in Orvane's data folder, readable by the owner
// only (environment values and headers often hold keys).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "mcp/mcp_server.h"

namespace orvane {

// The stored servers in their order; none when the list was never saved (Orvane's first use). Fails
// when the file is there but unusable: it is then left as it is.
std::expected<std::optional<std::vector<McpServer>>, std::string> load_mcp_servers();

std::expected<void, std::string> save_mcp_servers(const std::vector<McpServer>& servers);

}  // namespace orvane
