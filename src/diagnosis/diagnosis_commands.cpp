#include "diagnosis/diagnosis_commands.h"

#include "diagnosis/diagnose.h"
#include "diagnosis/repair.h"

namespace orvane {

CommandResult diagnose_command(const Args& args) {
  Value issues = Value::array();
  for (const DiagnoseIssue& issue : diagnose_inner(args.optional_text("toolId")))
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
