/*
 * Picks the recorded path that is the tool's own configuration file and reads the route and model
 * its bytes name.
 */
#include "history/history_summary.h"

#include "catalogue/catalogue.h"
#include "catalogue/tool_config.h"

namespace orvane {

// Returns 0 for no tool, no configuration path, no matching path, or even an empty `paths`.
std::size_t main_file_index(const std::string& tool_id, const std::vector<fs::path>& paths) {
  if (!tool_id.empty())
    if (auto path = config_path(tool_id))
      for (std::size_t i = 0; i < paths.size(); ++i)
        if (paths[i] == *path) return i;
  return 0;
}

ProfileSummary summarise_content(const std::string& tool_id, const std::optional<std::string>& bytes) {
  if (tool_id.empty() || !bytes) return {};
  ProfileSummary summary;
  if (const ToolRecord* tool = find_tool(tool_id))
    summary.broken = config_parse_error(tool->config_format, *bytes, tool->config ? tool->config->json : json_edit::Dialect::strict).has_value();
  // A file that does not parse leaves route and model empty.
  if (summary.broken) return summary;
  if (auto route = recognise_route(*bytes)) summary.route = *route == Route::relay ? "relay" : "official";
  summary.model = read_model(tool_id, *bytes).value_or("");
  return summary;
}

}  // namespace orvane
