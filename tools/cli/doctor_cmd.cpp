// `orvane-cli doctor [TOOL] [--fix]`: the diagnosis, and the repair of what can be repaired.
#include <iostream>

#include "handlers.h"
#include "table_call.h"
#include "terminal_output.h"

namespace orvane::cli {

namespace {

void print_issues(const Style& style, const Value& issues) {
  for (const Value& issue : issues) {
    const bool high = issue["severity"] == "high";
    std::cout << paint(style, high ? Tone::bad : Tone::warn, high ? "[严重] " : "[注意] ")
              << issue["title"].get<std::string>() << "\n";
    for (const std::string& line : wrap_text(issue["detail"].get<std::string>(), style.width, 7))
      std::cout << line << "\n";
    if (issue["fixable"].get<bool>())
      std::cout << std::string(7, ' ') << paint(style, Tone::dim, "可以自动修复（--fix：" + issue["fixLabel"].get<std::string>() + "）")
                << "\n";
  }
}

int report(const Style& style, const Value& issues, bool fixing) {
  if (issues.empty()) {
    std::cout << (fixing ? "问题都已解决。\n" : "没有发现问题。\n");
    return kExitOk;
  }
  std::cout << (fixing ? "仍有 " : "发现 ") << issues.size() << " 个问题：\n";
  print_issues(style, issues);
  return kExitNotOk;
}

}  // namespace

int run_doctor(const Invocation& call) {
  nlohmann::json args = nlohmann::json::object();
  if (!call.operands.empty()) args["toolId"] = call.operands[0];
  CommandResult issues = call_command("diagnose", args);
  const bool fixing = call.has("fix");
  if (!fixing) {
    if (auto code = printed_as_json(call.json, issues)) return *code == kExitOk && !issues->empty() ? kExitNotOk : *code;
    if (!issues) return fail(kExitFailed, issues.error());
    return report(stdout_style(), *issues, false);
  }
  if (!issues) return fail(kExitFailed, issues.error());

  const Style style = stdout_style();
  Value repairs = Value::array();
  bool a_repair_failed = false;
  for (const Value& issue : *issues) {
    if (!issue["fixable"].get<bool>()) continue;
    const std::string id = issue["id"].get<std::string>();
    const std::string title = issue["title"].get<std::string>();
    CommandResult done = [&] {
      StdoutAside aside(call.json);  // a runtime's installer may run here
      return call_command("repair", {{"issueId", id}});
    }();
    a_repair_failed = a_repair_failed || !done;
    repairs.push_back(done ? Value{{"issueId", id}, {"answer", *done}} : Value{{"issueId", id}, {"error", done.error()}});
    if (call.json) continue;
    if (done)
      std::cout << paint(style, Tone::good, "已修复") << "：" << title << "。" << done->get<std::string>() << "\n";
    else
      std::cerr << "修复失败：" << title << "。" << done.error() << "\n";
  }
  CommandResult remaining = call_command("diagnose", args);
  if (!remaining) return fail(kExitFailed, remaining.error());
  if (call.json) {
    print_json({{"repairs", repairs}, {"remaining", *remaining}});
    return a_repair_failed ? kExitFailed : remaining->empty() ? kExitOk : kExitNotOk;
  }
  if (repairs.empty() && !issues->empty()) std::cout << "没有可以自动修复的问题。\n";
  const int code = report(style, *remaining, !issues->empty());
  return a_repair_failed ? kExitFailed : code;
}

}  // namespace orvane::cli
