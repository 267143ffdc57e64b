// `orvane-cli verify TOOL... | --all`: runs each tool once against its written configuration.
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "catalogue/tool_records.h"
#include "handlers.h"
#include "table_call.h"
#include "terminal_output.h"

namespace orvane::cli {

namespace {

// --all: the installed tools of the catalogue that can be verified, in catalogue order.
std::expected<std::vector<std::string>, std::string> verifiable_installed_tools() {
  // A tool is kept only if the runtime state marks it installed, the catalogue knows its id and
  // its record can be verified.
  CommandResult state = call_command("get_tool_runtime_state");
  if (!state) return std::unexpected(state.error());
  std::vector<std::string> ids;
  for (const Value& tool : (*state)["tools"]) {
    const ToolRecord* record = find_record(tool["id"].get<std::string>());
    if (tool["installed"].get<bool>() && record && record->verify) ids.emplace_back(record->id);
  }
  return ids;
}

void print_result(const Style& style, std::string_view name, const Value& result) {
  char seconds[32];
  // One decimal: 2.345 seconds prints as "2.3".
  std::snprintf(seconds, sizeof seconds, "%.1f", result["seconds"].get<double>());
  if (result["ok"].get<bool>())
    std::cout << name << "：" << paint(style, Tone::good, "验证通过") << "（" << seconds << " 秒）\n";
  else
    std::cout << name << "：" << paint(style, Tone::bad, "验证未通过") << "，" << result["reason"].get<std::string>()
              << "（" << seconds << " 秒）\n";
  // A serverMessage that is absent or not a string is not printed.
  if (result.contains("serverMessage") && result["serverMessage"].is_string()) std::cout << "接口返回：" << result["serverMessage"].get<std::string>() << "\n";
  // Each heading appears only when its list of lines is non-empty.
  if (!result["reply"].empty()) std::cout << "回复：\n";
  for (const Value& line : result["reply"]) std::cout << "  " << line.get<std::string>() << "\n";
  if (!result["lastLines"].empty()) std::cout << "工具最后的输出：\n";
  for (const Value& line : result["lastLines"]) std::cout << "  " << line.get<std::string>() << "\n";
}

// A failed command outranks a tool that did not pass.
int exit_code_of(const CommandResult& result) {
  // A command that failed gives kExitFailed; otherwise the answer's "ok" chooses between kExitOk
  // and kExitNotOk.
  if (!result) return kExitFailed;
  return (*result)["ok"].get<bool>() ? kExitOk : kExitNotOk;
}

int worse(int a, int b) {
  // kExitFailed always wins; between other codes the larger is kept, so a tool that did not pass
  // is not hidden by later ones that did.
  return a == kExitFailed || b == kExitFailed ? kExitFailed : std::max(a, b);
}

}  // namespace

int run_verify(const Invocation& call) {
  std::vector<std::string> ids = call.operands;
  if (call.has("all")) {
    auto found = verifiable_installed_tools();
    if (!found) return fail(kExitFailed, found.error());
    ids = std::move(*found);
    // With --json and no tools, the answer is an empty object.
    if (ids.empty() && !call.json) std::cout << "没有已安装、可以验证的工具。\n";
  }
  // One named tool with --json prints the verify_tool answer as it is rather than an object keyed
  // by id; the exit code also reflects whether it passed.
  if (call.json && ids.size() == 1 && !call.has("all")) {  // the answer itself
    CommandResult result = call_command("verify_tool", {{"toolId", ids[0]}});
    return worse(*printed_as_json(true, result), exit_code_of(result));
  }
  const Style style = stdout_style();
  Value answers = Value::object();
  int exit_code = kExitOk;
  // A tool that fails does not stop the rest; each result only raises the exit code.
  for (const std::string& id : ids) {
    const std::string_view name = find_record(id)->name;
    CommandResult result = call_command("verify_tool", {{"toolId", id}});
    exit_code = worse(exit_code, exit_code_of(result));
    if (call.json)
      answers[id] = result ? *result : Value{{"error", result.error()}};
    else if (result)
      print_result(style, name, *result);
    else
      fail(kExitFailed, std::string(name) + "：" + result.error());
  }
  // Printed once after every tool, so the output is a single JSON object.
  if (call.json) print_json(answers);
  return exit_code;
}

}  // namespace orvane::cli
