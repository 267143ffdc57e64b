// `orvane-cli history [TOOL]`, `diff ENTRY` and `undo TOOL|ENTRY [--force]`: the change history.
#include <iostream>

#include "catalogue/tool_records.h"
#include "handlers.h"
#include "history/restore_config.h"
#include "table_call.h"
#include "terminal_output.h"

namespace orvane::cli {

namespace {

// With no operand the arguments stay an empty object, so the history of every tool is asked for.
nlohmann::json tool_args(const std::vector<std::string>& operands) {
  nlohmann::json args = nlohmann::json::object();
  if (!operands.empty()) args["toolId"] = operands[0];
  return args;
}

Tone diff_tone(const std::string& line) {
  // File headers are checked before single "+" and "-", so "+++" and "---" lines come out bold and
  // not as added or removed lines.
  if (line.starts_with("+++") || line.starts_with("---")) return Tone::bold;
  if (line.starts_with("+")) return Tone::good;
  if (line.starts_with("-")) return Tone::bad;
  if (line.starts_with("@@")) return Tone::dim;
  return Tone::plain;
}

}  // namespace

int run_history(const Invocation& call) {
  // In every handler here, a code from printed_as_json ends the run before any plain-text output,
  // and a failure otherwise goes to fail with exit 1.
  CommandResult entries = call_command("list_config_history", tool_args(call.operands));
  if (auto code = printed_as_json(call.json, entries)) return *code;
  if (!entries) return fail(kExitFailed, entries.error());
  if (entries->empty()) {
    std::cout << "还没有改动记录。\n";
    return kExitOk;
  }
  // The tool column is shown only when no tool was named, since one named tool would fill every
  // row with the same name.
  const bool every_tool = call.operands.empty();
  std::vector<std::vector<Cell>> rows;
  for (const Value& entry : *entries) {
    std::vector<Cell> row = {{entry["id"].get<std::string>()}, {entry["time"].get<std::string>()}};
    if (every_tool) {
      // An unknown tool id is shown as it stands rather than by its record's name.
      const ToolRecord* record = find_record(entry["toolId"].get<std::string>());
      row.push_back({record ? std::string(record->name) : entry["toolId"].get<std::string>()});
    }
    // An entry whose change did not finish has its action shown in the warning tone.
    row.push_back({entry["action"].get<std::string>(), entry["finished"].get<bool>() ? Tone::plain : Tone::warn});
    const std::string model = entry["after"]["model"].get<std::string>();
    // An empty model after the change is shown as "-".
    row.push_back({model.empty() ? "-" : model});
    rows.push_back(std::move(row));
  }
  std::vector<Column> columns = {{"编号", Cut::end, 21}, {"时间", Cut::end, 19}};
  if (every_tool) columns.push_back({"工具"});
  columns.insert(columns.end(), {{"操作"}, {"模型"}});
  const Style style = stdout_style();
  print_table(std::cout, style, columns, rows);
  std::cout << paint(style, Tone::dim, "查看改动：orvane-cli diff 编号；撤销：orvane-cli undo 编号") << "\n";
  return kExitOk;
}

int run_diff(const Invocation& call) {
  // The operand count is taken as already checked by the argument parser, so operands[0] is read
  // directly.
  CommandResult files = call_command("config_history_diff", {{"entryId", call.operands[0]}});
  if (auto code = printed_as_json(call.json, files)) return *code;
  if (!files) return fail(kExitFailed, files.error());
  const Style style = stdout_style();
  for (const Value& file : *files) {
    std::cout << paint(style, Tone::bold, file["path"].get<std::string>()) << "\n";
    const std::string diff = file["diff"].get<std::string>();
    // A file with an empty diff still gets its path and a note, so every returned file shows up.
    if (diff.empty()) std::cout << "  （没有改动）\n";
    // Splits at line feeds; a trailing line feed ends the loop with start equal to the size, so
    // "a\nb\n" prints the two lines "a" and "b" and no empty third line.
    for (size_t start = 0; start < diff.size();) {
      size_t end = diff.find('\n', start);
      if (end == std::string::npos) end = diff.size();
      const std::string line = diff.substr(start, end - start);
      std::cout << paint(style, diff_tone(line), line) << "\n";
      start = end + 1;
    }
  }
  return kExitOk;
}

int run_undo(const Invocation& call) {
  std::string entry_id = call.operands[0];
  // An operand that names a known tool is replaced by the id of the first entry in that tool's
  // history; anything else is taken to be an entry id.
  if (const ToolRecord* record = find_record(entry_id)) {  // a tool: its newest entry
    CommandResult entries = call_command("list_config_history", {{"toolId", entry_id}});
    // This lookup's result is never printed as JSON; only the restore's answer is.
    if (!entries) return fail(kExitFailed, entries.error());
    if (entries->empty()) return fail(kExitFailed, std::string(record->name) + " 没有可以撤销的改动");
    entry_id = (*entries)[0]["id"].get<std::string>();
  }
  CommandResult restored = call_command("restore_config", {{"entryId", entry_id}, {"force", call.has("force")}});
  if (auto code = printed_as_json(call.json, restored)) return *code;
  if (!restored) {
    // A restore refused because the files changed since the entry gets a hint to rerun with
    // --force.
    if (restored.error().starts_with(kChangedSinceText))
      return fail(kExitFailed, restored.error() + "\n确认要覆盖这些改动，请加 --force 再运行一次。");
    return fail(kExitFailed, restored.error());
  }
  std::cout << "已撤销改动 " << entry_id << "，文件已恢复到那次改动之前。\n";
  return kExitOk;
}

}  // namespace orvane::cli
