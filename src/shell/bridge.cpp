#include "shell/bridge.h"

#include "formats/json_pretty.h"

namespace orvane::shell {

Value envelope(const CommandResult& result) {
  if (result) return Value{{"ok", true}, {"value", *result}};
  return Value{{"ok", false}, {"error", result.error()}};
}

Routed route_message(const nlohmann::json& message, CommandLookup lookup) {
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string())
    return Answer{envelope(std::unexpected(std::string("桥接消息格式错误: 应为 {cmd, args} 对象")))};
  const std::string name = message["cmd"].get<std::string>();
  const nlohmann::json args = message.contains("args") ? message["args"] : nlohmann::json::object();

  if (name == "window") {
    auto op = parse_window_op(args);
    if (!op) return Answer{envelope(std::unexpected(op.error()))};
    return WindowCall{*op};
  }
  const Command* command = lookup(name);
  if (!command) return Answer{envelope(std::unexpected(unknown_command_text(name)))};
  auto decoded = decode_args(*command, args);
  if (!decoded) return Answer{envelope(std::unexpected(decoded.error()))};
  return CommandCall{command, std::move(*decoded)};
}

Routed route_message_text(std::string_view text, CommandLookup lookup) {
  std::optional<nlohmann::json> message = parse_json(text);
  if (!message) return Answer{envelope(std::unexpected(std::string("桥接消息不是有效的 JSON，或嵌套过深")))};
  return route_message(*message, lookup);
}

Value run_call(const CommandCall& call) {
  return envelope(run_command(*call.command, call.args));
}

}  // namespace orvane::shell
