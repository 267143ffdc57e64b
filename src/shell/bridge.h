// The page–core bridge, independent of how messages travel (WebKit script messages in the window,
// HTTP in the dev harness). A message is `{cmd, args}`; every message gets exactly one answer, the
// envelope `{"ok": true, "value": ...}` or `{"ok": false, "error": "text"}`.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/command.h"
#include "app/dispatch.h"
#include "shell/window_ops.h"

namespace orvane::shell {

// The answer is known already (a malformed message, an unknown command, a bad argument).
struct Answer {
  Value envelope;
};
// A command of the table with its decoded arguments; `command->runs` says where it runs.
struct CommandCall {
  const Command* command;
  Args args;
};
struct WindowCall {
  WindowOp op;
};
using Routed = std::variant<Answer, CommandCall, WindowCall>;

using CommandLookup = const Command* (*)(std::string_view name);

// Routes one message from the page. `cmd: "window"` is a window operation; any other name is looked
// up with `lookup` (the command table unless a test gives its own). Nothing runs here.
Routed route_message(const nlohmann::json& message, CommandLookup lookup = find_command);

// The same for a message as JSON text, parsed with the nesting limit of every JSON Orvane reads
// (parse_json): text that is not JSON, or nests deeper than that, gets a failure answer.
Routed route_message_text(std::string_view text, CommandLookup lookup = find_command);

// Runs a command call on the calling thread and wraps its result.
Value run_call(const CommandCall& call);

Value envelope(const CommandResult& result);

}  // namespace orvane::shell
