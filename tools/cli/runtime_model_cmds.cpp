// `orvane-cli env` (the runtimes) and `orvane-cli models [GROUP]` (the relay's model lists).
#include <iostream>

#include "handlers.h"
#include "table_call.h"
#include "terminal_output.h"

namespace orvane::cli {

// Without --json, each runtime from check_environments becomes one row: missing installs and
// outdated versions are shown as warnings, a non-string version as "-".
int run_env(const Invocation& call) {
  CommandResult runtimes = call_command("check_environments");
  // printed_as_json answers a code only under --json, printing the result or its error, so the
  // table code runs only without it.
  if (auto code = printed_as_json(call.json, runtimes)) return *code;
  if (!runtimes) return fail(kExitFailed, runtimes.error());
  std::vector<std::vector<Cell>> rows;
  for (const Value& runtime : *runtimes) {
    const bool installed = runtime["installed"].get<bool>();
    const bool outdated = runtime["outdated"].get<bool>();
    Cell state = !installed ? Cell{"未安装", Tone::warn} : outdated ? Cell{"版本过旧", Tone::warn} : Cell{"已安装", Tone::good};
    rows.push_back({{runtime["name"].get<std::string>()},
                    state,
                    {runtime["version"].is_string() ? runtime["version"].get<std::string>() : "-"},
                    {runtime["note"].get<std::string>()}});
  }
  print_table(std::cout, stdout_style(), {{"运行环境"}, {"状态"}, {"版本"}, {"说明"}}, rows);
  return kExitOk;
}

int run_models(const Invocation& call) {
  nlohmann::json args = nlohmann::json::object();
  if (!call.operands.empty()) args["group"] = call.operands[0];
  CommandResult models = call_command("get_relay_models", args);
  if (auto code = printed_as_json(call.json, models)) return *code;
  if (!models) return fail(kExitFailed, models.error());
  // The answer is an array when one group was asked for; otherwise an object of group to list,
  // printed with bold group names, indented models and a placeholder for an empty list.
  if (models->is_array()) {  // one group: one model per line
    for (const Value& model : *models) std::cout << model.get<std::string>() << "\n";
    return kExitOk;
  }
  const Style style = stdout_style();
  for (const auto& [group, list] : models->items()) {
    std::cout << paint(style, Tone::bold, group) << "\n";
    if (list.empty()) std::cout << "  （无）\n";
    for (const Value& model : list) std::cout << "  " << model.get<std::string>() << "\n";
  }
  return kExitOk;
}

}  // namespace orvane::cli
