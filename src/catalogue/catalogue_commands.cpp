#include "catalogue/catalogue_commands.h"

#include "catalogue/chosen_paths.h"
#include "catalogue/detect.h"
#include "catalogue/status_scan.h"

namespace orvane {

CommandResult get_tool_runtime_state(const Args&) {
  return to_json(scan_tools());
}

CommandResult is_tool_installed(const Args& args) {
  auto tool = find_tool(args.text("toolId"));
  if (!tool) return std::unexpected("不支持的工具");
  return Value(detect_installed(*tool).installed);
}

CommandResult set_tool_path(const Args& args) {
  auto tool = find_tool(args.text("toolId"));
  if (!tool) return std::unexpected("不支持的工具");
  return answer_true(choose_tool_path(*tool, args.text("path")));
}

CommandResult forget_tool_path_command(const Args& args) {
  if (!find_tool(args.text("toolId"))) return std::unexpected("不支持的工具");
  return answer_true(forget_tool_path(args.text("toolId")));
}

}  // namespace orvane
