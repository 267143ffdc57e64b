// A connection to a running MCP server that JSON-RPC messages go over: the standard input and output of
// a program it started (stdio), or HTTP (streamable HTTP, or SSE with a separate address for messages).
#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <string>

#include "formats/json_pretty.h"
#include "mcp/mcp_server.h"

namespace orvane {

using McpDeadline = std::chrono::steady_clock::time_point;

class McpChannel {
 public:
  virtual ~McpChannel() = default;
  // Sends a request and waits for the response of the same id (the whole message); requests the server
  // sends meanwhile are answered as unsupported, notifications are skipped. Fails with the reason.
  virtual std::expected<Json, std::string> request(const Json& message, McpDeadline deadline) = 0;
  virtual std::expected<void, std::string> notify(const Json& message, McpDeadline deadline) = 0;
  // Tells the server the session is over where the transport has a way to; ends a started program.
  virtual void close(McpDeadline deadline) = 0;
};

// stdio: the server's command started with its environment; the program's group ends with the channel.
std::expected<std::unique_ptr<McpChannel>, std::string> open_stdio_channel(const McpServer& server);
// http and sse, over loopback or the network (mcp_http_channel.cpp).
std::expected<std::unique_ptr<McpChannel>, std::string> open_http_channel(const McpServer& server, McpDeadline deadline);

// The answer to a request a server sends to the client, which this client does not offer.
Json unsupported_reply(const Json& request);

}  // namespace orvane
