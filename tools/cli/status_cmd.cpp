// `orvane-cli status`: the status scan as a table, one tool per line.
#include <cstdlib>
#include <iostream>

#include "handlers.h"
#include "table_call.h"
#include "terminal_output.h"

namespace orvane::cli {

namespace {

std::string text_or_dash(const Value& value) {
  if (!value.is_string() || value.get<std::string>().empty()) return "-";
  const std::string text = value.get<std::string>();
  return text.substr(0, text.find('\n'));
}

// A path under the home folder is shown from "~".
std::string shown_path(const Value& value) {
  const std::string path = text_or_dash(value);
  const char* home = std::getenv("HOME");
  if (!home || !*home) return path;
  const std::string prefix = std::string(home) + "/";
  return path.starts_with(prefix) ? "~/" + path.substr(prefix.size()) : path;
}

Tone status_tone(const Value& tool) {
  if (!tool["installed"].get<bool>()) return Tone::dim;
  return tool["configured"].get<bool>() ? Tone::good : Tone::warn;
}

}  // namespace

int run_status(const Invocation& call) {
  CommandResult state = call_command("get_tool_runtime_state");
  if (auto code = printed_as_json(call.json, state)) return *code;
  if (!state) return fail(kExitFailed, state.error());
  std::vector<std::vector<Cell>> rows;
  for (const Value& tool : (*state)["tools"])
    rows.push_back({{tool["name"].get<std::string>()},
                    {tool["statusText"].get<std::string>(), status_tone(tool)},
                    {text_or_dash(tool["version"])},
                    {text_or_dash(tool["currentModel"])},
                    {shown_path(tool["installedPath"])}});
  const Style style = stdout_style();
  // The location gives first (its end stays), then the model, then the version; name and status are kept.
  print_table(std::cout, style,
              {{"工具", Cut::end, 8, 3}, {"状态", Cut::end, 8, 3}, {"版本", Cut::end, 10, 2}, {"模型", Cut::end, 12, 1},
               {"位置", Cut::start, 14, 0}},
              rows);
  std::cout << fit_width("中转地址: " + (*state)["relayBaseUrl"].get<std::string>(), style.width) << "\n";
  return kExitOk;
}

}  // namespace orvane::cli
