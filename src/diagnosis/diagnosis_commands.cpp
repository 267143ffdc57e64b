#include "diagnosis/diagnosis_commands.h"

#include "catalogue/tool_records.h"
#include "diagnosis/diagnose.h"
#include "diagnosis/repair.h"

namespace orvane {

CommandResult diagnose_command(const Args& args) {
  const std::optional<std::string> tool_id = args.optional_text("toolId");
  if (tool_id && !find_record(*tool_id)) return std::unexpected(std::string("不支持的工具"));
  Value issues = Value::array();
  for (const DiagnoseIssue& issue : diagnose_inner(tool_id))
    issues.push_back(to_json(issue));
  return issues;
}

CommandResult repair_command(const Args& args) {
  auto done = repair(args.text("issueId"));
  if (!done) return std::unexpected(done.error());
  return Value(*done);
}

CommandResult tool_env_conflicts_command(const Args& args) {
  Value names = Value::array();
  for (const std::string& name : tool_env_conflicts(args.text("toolId"))) names.push_back(name);
  return names;
}

}  // namespace orvane
