// Forms of MCP server entries that the records of several tools share.
#pragma once

#include "catalogue/tool_record.h"

namespace orvane::mcp_forms {

// Servers under "mcp": a "local" entry with the command as one list and its variables under
// "environment"; a "remote" one, tried as streamable HTTP, then as SSE.
inline McpPlace local_or_remote(FileAt file) {
  return McpPlace{.file = file,
                  .key = {"mcp"},
                  .stdio_type = "local",
                  .command_list = true,
                  .env_key = "environment",
                  .http_type = "remote",
                  .sse_type = "remote"};
}

}  // namespace orvane::mcp_forms
