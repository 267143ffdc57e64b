// The server test: start a stdio server or connect to a remote one, and list its tools through the MCP
// exchange (initialize, notifications/initialized, tools/list), within a time limit; a started program
// is ended, with everything it started, before the answer.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "formats/json_pretty.h"
#include "mcp/mcp_server.h"

namespace orvane {

struct McpToolInfo {
  std::string name;
  std::string description;
};

struct McpProbeResult {
  std::string server_name;  // serverInfo of the initialize result
  std::string server_version;
  std::string protocol_version;
  std::vector<McpToolInfo> tools;
};

std::expected<McpProbeResult, std::string> probe_mcp_server(const McpServer& server, int limit_seconds);

Json probe_result_json(const McpProbeResult& result);

}  // namespace orvane
