// `orvane-cli install TOOL` and `launch TOOL`: the same actions as the window's buttons, run in the
// terminal the command was typed in (see choose_script_terminal in typed_form.cpp).
#include <iostream>

#include "actions/terminal_script.h"
#include "catalogue/tool_records.h"
#include "handlers.h"
#include "table_call.h"

namespace orvane::cli {

namespace {

bool in_current_terminal() {
  return script_terminal() == ScriptTerminal::current;
}

}  // namespace

int run_install(const Invocation& call) {
  const ToolRecord& record = *find_record(call.operands[0]);
  const std::string name(record.name);
  const bool page = record.install.kind == Install::Kind::page;
  CommandResult done = [&] {
    StdoutAside aside(call.json);
    return call_command("run_tool_install_action", {{"toolId", record.id}});
  }();
  if (auto code = printed_as_json(call.json, done)) return *code;
  if (!done) {
    if (page) std::cerr << name << " 的下载页面：" << record.install.package << "\n";
    return fail(kExitFailed, done.error());
  }
  if (page)
    std::cout << "已打开 " << name << " 的下载页面：" << record.install.package << "\n";
  else if (in_current_terminal())
    std::cout << name << " 安装完成。\n";
  else
    std::cout << "已在新的终端窗口里开始安装 " << name << "。\n";
  return kExitOk;
}

int run_launch(const Invocation& call) {
  const ToolRecord& record = *find_record(call.operands[0]);
  // A command-line tool in the current terminal replaces this process: nothing after that is printed.
  CommandResult done = call_command("launch_tool", {{"toolId", record.id}});
  if (auto code = printed_as_json(call.json, done)) return *code;
  if (!done) return fail(kExitFailed, done.error());
  std::cout << "已启动 " << record.name << "。\n";
  return kExitOk;
}

}  // namespace orvane::cli
