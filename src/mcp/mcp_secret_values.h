// The environment values and headers of MCP servers: wherever they are shown (history diffs among them)
// every one is masked, whatever its name, since a database address or a cookie is as secret as a key.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/mcp_server.h"

namespace orvane {

// Every environment value and header value of the servers in `text`, read as the MCP place of each tool
// whose MCP file is `path` describes it; each also as JSON writes it inside quotes where that differs.
std::vector<std::string> mcp_values_in_file(const std::filesystem::path& path, std::string_view text);

// The server's own environment values and header values (a header's also without its "Bearer " or
// "Basic " scheme), as a program or a file may write them.
std::vector<std::string> server_secret_values(const McpServer& server);

// The same for every server of Orvane's own list (none when it cannot be read).
std::vector<std::string> listed_mcp_values();

}  // namespace orvane
