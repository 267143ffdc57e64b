/*
 * Tests a server by opening a channel of its transport and running the MCP exchange over it:
 * initialize, then the initialized notification, then tools/list page by page following
 * nextCursor. One deadline, taken from the given limit, covers opening and the whole exchange.
 * Closing gets its own two seconds, so it still runs after a timeout. Every text of the result,
 * and a failure's text, is masked against the server's own secret values before it is returned.
 */
#include "mcp/mcp_probe.h"

#include <algorithm>

#include "app/settings.h"
#include "history/secret_mask.h"
#include "mcp/mcp_channel.h"
#include "mcp/mcp_secret_values.h"

namespace orvane {
namespace {

using Failure = std::unexpected<std::string>;

// The protocol revision this client speaks first; servers answer with one they support.
constexpr const char* kProtocolVersion = "2025-06-18";
// Caps paging; after this many pages the tools gathered so far are returned.
constexpr int kMaxToolPages = 50;

// Empty when the key is missing or not a string.
std::string text_of(const Json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The result of a response, or the failure its error or its shape tells.
std::expected<Json, std::string> result_of(const Json& response, std::string_view method) {
  // An error member wins over any result; the server's message is added when it gives one.
  if (auto error = response.find("error"); error != response.end()) {
    std::string message = error->is_object() ? text_of(*error, "message") : std::string();
    return Failure("服务拒绝了 " + std::string(method) + (message.empty() ? "" : "：" + message));
  }
  auto result = response.find("result");
  if (result == response.end() || !result->is_object())
    return Failure("服务对 " + std::string(method) + " 的回应不是有效的 MCP 消息");
  return *result;
}

std::expected<McpProbeResult, std::string> exchange(McpChannel& channel, McpDeadline deadline) {
  Json initialize = {{"jsonrpc", "2.0"},
                     {"id", 1},
                     {"method", "initialize"},
                     {"params",
                      {{"protocolVersion", kProtocolVersion},
                       {"capabilities", Json::object()},
                       {"clientInfo", {{"name", "orvane"}, {"version", settings::version}}}}}};
  auto answered = channel.request(initialize, deadline);
  if (!answered) return Failure(answered.error());
  auto init = result_of(*answered, "initialize");
  if (!init) return Failure(init.error());
  McpProbeResult result;
  result.protocol_version = text_of(*init, "protocolVersion");
  if (auto info = init->find("serverInfo"); info != init->end() && info->is_object()) {
    result.server_name = text_of(*info, "name");
    result.server_version = text_of(*info, "version");
  }
  if (auto sent = channel.notify({{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}}, deadline); !sent)
    return Failure(sent.error());

  std::string cursor;
  for (int page = 0; page < kMaxToolPages; ++page) {
    // Each request has its own id, by which the channel matches the answer: page 0 is id 2, page 3
    // is id 5.
    Json list = {{"jsonrpc", "2.0"}, {"id", 2 + page}, {"method", "tools/list"}, {"params", Json::object()}};
    if (!cursor.empty()) list["params"]["cursor"] = cursor;
    auto listed = channel.request(list, deadline);
    if (!listed) return Failure(listed.error());
    auto tools = result_of(*listed, "tools/list");
    if (!tools) return Failure(tools.error());
    if (auto items = tools->find("tools"); items != tools->end() && items->is_array())
      for (const Json& tool : *items)
        if (tool.is_object() && !text_of(tool, "name").empty())
          result.tools.push_back({text_of(tool, "name"), text_of(tool, "description")});
    cursor = text_of(*tools, "nextCursor");
    if (cursor.empty()) break;
  }
  return result;
}

}  // namespace

// JSON-RPC's method-not-found code, echoing the request's id.
Json unsupported_reply(const Json& request) {
  return {{"jsonrpc", "2.0"}, {"id", request["id"]}, {"error", {{"code", -32601}, {"message", "Method not found"}}}};
}

std::expected<McpProbeResult, std::string> probe_mcp_server(const McpServer& server, int limit_seconds) {
  const McpDeadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  auto channel = server.transport == McpTransport::stdio ? open_stdio_channel(server)
                                                         : open_http_channel(server, deadline);
  if (!channel) return Failure(channel.error());
  auto result = exchange(**channel, deadline);
  (*channel)->close(std::chrono::steady_clock::now() + std::chrono::seconds(2));
  // Everything shown of the server may repeat its own values (a server that prints its environment),
  // masked as every text from files and tools is.
  std::vector<std::string> known = server_secret_values(server);
  // Longest first, so where one value contains another, the longer is listed first.
  std::sort(known.begin(), known.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  const auto masked = [&](const std::string& text) { return without_control_characters(mask_secret_text(text, known)); };
  if (!result) return Failure(masked(result.error()));
  for (std::string* text : {&result->server_name, &result->server_version, &result->protocol_version}) *text = masked(*text);
  for (McpToolInfo& tool : result->tools) {
    tool.name = masked(tool.name);
    tool.description = masked(tool.description);
  }
  return result;
}

Json probe_result_json(const McpProbeResult& result) {
  Json tools = Json::array();
  for (const McpToolInfo& tool : result.tools) tools.push_back({{"name", tool.name}, {"description", tool.description}});
  return {{"serverName", result.server_name},
          {"serverVersion", result.server_version},
          {"protocolVersion", result.protocol_version},
          {"tools", tools}};
}

}  // namespace orvane
