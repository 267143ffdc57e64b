/*
 * Converts between McpServer and its JSON forms and checks each field on the way in.
 * server_from_json validates the name, then the transport, then only that transport's members and
 * finally the tools, returning the first failure text. The helpers text_member, text_list and
 * text_map treat an absent or null member as empty. server_json writes the stored form that
 * server_from_json reads back. shown_server_json builds on it, removing control characters and
 * masking every env and header value. kTransports is indexed by the enum's integer value, so its
 * rows must stay in the enum's order.
 */
#include "mcp/mcp_server.h"

#include <algorithm>

#include "catalogue/probe.h"
#include "history/secret_mask.h"

namespace orvane {
namespace {

using Failure = std::unexpected<std::string>;

bool is_ascii_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool all_of_chars(std::string_view text, bool (*allowed)(char)) {
  return std::all_of(text.begin(), text.end(), allowed);
}

// Bytes below 0x20 and DEL count, tab included; bytes from 0x80 pass, so UTF-8 text is allowed.
bool has_control_char(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// A text member, absent counting as empty; none when it is there and not a string.
std::optional<std::string> text_member(const Json& json, const char* name) {
  auto found = json.find(name);
  if (found == json.end() || found->is_null()) return std::string();
  if (!found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::expected<std::vector<std::string>, std::string> text_list(const Json& json, const char* name,
                                                              std::string_view what) {
  // Any item that is not a string, is not valid UTF-8 or holds a NUL byte fails the whole list,
  // with the same text in every case.
  std::vector<std::string> out;
  auto found = json.find(name);
  if (found == json.end() || found->is_null()) return out;
  if (!found->is_array()) return Failure(std::string(what) + "应是文本列表");
  for (const Json& item : *found) {
    if (!item.is_string() || !is_valid_utf8(item.get_ref<const std::string&>()) ||
        item.get_ref<const std::string&>().find('\0') != std::string::npos)
      return Failure(std::string(what) + "应是文本列表");
    out.push_back(item.get<std::string>());
  }
  return out;
}

// A map of names to texts; a null value keeps the value `earlier` has under that name.
std::expected<std::map<std::string, std::string>, std::string> text_map(
    const Json& json, const char* name, std::string_view what, bool (*name_ok)(std::string_view),
    const std::map<std::string, std::string>* earlier) {
  std::map<std::string, std::string> out;
  auto found = json.find(name);
  if (found == json.end() || found->is_null()) return out;
  if (!found->is_object()) return Failure(std::string(what) + "应是“名称: 值”的对象");
  for (const auto& [key, value] : found->items()) {
    // Names are checked before values, so a bad name fails even when its value is null.
    if (!name_ok(key)) return Failure(std::string(what) + "的名称“" + lossy_utf8(key) + "”无效");
    // Example: earlier env {"TOKEN":"abc"} and input {"TOKEN":null} keep "abc". A null without an
    // earlier value falls through to the string check and fails.
    if (value.is_null() && earlier && earlier->contains(key)) {
      out[key] = earlier->at(key);
      continue;
    }
    if (!value.is_string() || has_control_char(value.get_ref<const std::string&>()) ||
        !is_valid_utf8(value.get_ref<const std::string&>()))
      return Failure(std::string(what) + " " + key + " 的值应是一行文本");
    out[key] = value.get<std::string>();
  }
  return out;
}

// "_A1" passes; "1A" and "A-B" do not.
bool env_name_ok(std::string_view name) {
  return !name.empty() && !(name[0] >= '0' && name[0] <= '9') &&
         all_of_chars(name, [](char c) { return is_ascii_alnum(c) || c == '_'; });
}

// An HTTP header's name: the token characters of RFC 9110.
bool header_name_ok(std::string_view name) {
  return !name.empty() && all_of_chars(name, [](char c) {
    return is_ascii_alnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

Json masked(const std::map<std::string, std::string>& values) {
  Json out = Json::object();
  // Every value is masked, whatever its name.
  for (const auto& [name, value] : values) out[name] = mask_secret(value);
  return out;
}

struct TransportNames {
  McpTransport transport;
  std::string_view name, label;
};
// In the order of McpTransport.
constexpr TransportNames kTransports[] = {{McpTransport::stdio, "stdio", "本地命令（stdio）"},
                                          {McpTransport::http, "http", "远程（HTTP）"},
                                          {McpTransport::sse, "sse", "远程（SSE）"}};

}  // namespace

std::string_view transport_name(McpTransport transport) {
  // The enum value is used directly as the row index.
  return kTransports[static_cast<int>(transport)].name;
}

std::string_view transport_label(McpTransport transport) {
  return kTransports[static_cast<int>(transport)].label;
}

bool same_definition(const McpServer& a, const McpServer& b) {
  // http and sse count as one family, so an http and an sse server with the same url and headers
  // are the same definition.
  const bool a_local = a.transport == McpTransport::stdio, b_local = b.transport == McpTransport::stdio;
  if (a_local != b_local) return false;
  if (a_local) return a.command == b.command && a.args == b.args && a.env == b.env;
  return a.url == b.url && a.headers == b.headers;
}

std::string definition_text(const McpServer& server) {
  if (server.transport != McpTransport::stdio) return server.url;
  std::string line = server.command;
  // Arguments are joined with single spaces and no quoting, so ["a b"] and ["a", "b"] read the
  // same.
  for (const std::string& arg : server.args) line += " " + arg;
  return line;
}

Json server_json(const McpServer& server) {
  Json out = {{"name", server.name}, {"transport", transport_name(server.transport)}};
  if (server.transport == McpTransport::stdio) {
    out["command"] = server.command;
    out["args"] = server.args;
    out["env"] = server.env;
  } else {
    out["url"] = server.url;
    out["headers"] = server.headers;
  }
  // Tools are written for both transports.
  out["tools"] = server.tools;
  return out;
}

Json shown_server_json(const McpServer& server) {
  Json out = server_json(server);
  // Names, commands and addresses read from the tools' files, as they may be printed on a terminal.
  for (const char* member : {"name", "command", "url"})
    if (out.contains(member) && out[member].is_string()) out[member] = without_control_characters(out[member].get<std::string>());
  if (out.contains("args"))
    for (Json& arg : out["args"])
      if (arg.is_string()) arg = without_control_characters(arg.get<std::string>());
  // Only the transport's own map is replaced; the other one is never in the output.
  if (server.transport == McpTransport::stdio)
    out["env"] = masked(server.env);
  else
    out["headers"] = masked(server.headers);
  return out;
}

std::expected<McpServer, std::string> server_from_json(const Json& json, const McpServer* earlier) {
  if (!json.is_object()) return Failure("MCP 服务的内容应是一个对象");
  McpServer server;
  auto name = text_member(json, "name");
  // Must be 1 to 64 characters; a name that is not a string gives nullopt and fails here too.
  if (!name || name->empty() || name->size() > 64 ||
      !all_of_chars(*name, [](char c) { return is_ascii_alnum(c) || c == '-' || c == '_'; }))
    return Failure("MCP 服务名称只能用英文字母、数字、- 和 _，最多 64 个字符");
  server.name = *name;

  auto transport = text_member(json, "transport");
  // An absent or null transport means stdio. A non-string one stays nullopt, so find_if matches no
  // row and the failure below applies.
  if (transport && transport->empty()) transport = "stdio";
  auto named = std::find_if(std::begin(kTransports), std::end(kTransports),
                            [&](const TransportNames& t) { return transport && t.name == *transport; });
  if (named == std::end(kTransports)) return Failure("MCP 服务的连接方式只能是 stdio、http 或 sse");
  server.transport = named->transport;

  if (server.transport == McpTransport::stdio) {
    auto command = text_member(json, "command");
    if (!command || command->empty() || has_control_char(*command) || !is_valid_utf8(*command))
      return Failure("请填写启动命令（一行文本）");
    server.command = *command;
    auto args = text_list(json, "args", "命令参数");
    if (!args) return Failure(args.error());
    server.args = std::move(*args);
    auto env = text_map(json, "env", "环境变量", env_name_ok, earlier ? &earlier->env : nullptr);
    if (!env) return Failure(env.error());
    server.env = std::move(*env);
  } else {
    auto url = text_member(json, "url");
    if (!url || !(url->starts_with("http://") || url->starts_with("https://")) || url->size() <= 8 ||
        has_control_char(*url) || url->find(' ') != std::string::npos || !is_valid_utf8(*url))
      return Failure("请填写以 http:// 或 https:// 开头的服务地址");
    server.url = *url;
    // When editing, null headers keep their earlier values, as env values do above.
    auto headers = text_map(json, "headers", "请求头", header_name_ok, earlier ? &earlier->headers : nullptr);
    if (!headers) return Failure(headers.error());
    server.headers = std::move(*headers);
  }

  auto tools = text_list(json, "tools", "工具列表");
  if (!tools) return Failure(tools.error());
  server.tools = std::move(*tools);
  return server;
}

}  // namespace orvane
