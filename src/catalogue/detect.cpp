#include "catalogue/detect.h"

#include "catalogue/chosen_paths.h"
#include "catalogue/probe.h"
#include "catalogue/version_managers.h"

namespace orvane {
namespace {

Detection found_at(std::string location, bool on_search_path = false) {
  Detection detection;
  detection.installed = true;
  detection.location = std::move(location);
  detection.on_search_path = on_search_path;
  return detection;
}

}  // namespace

Detection detect_installed(const ToolDescriptor& tool) {
  // A tool built only for Windows is never reported installed here.
  if (tool.windows_only) return {};
  if (auto chosen = chosen_tool_path(tool.id)) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(*chosen, ec)) {
      Detection detection = found_at(*chosen);
      detection.chosen = true;
      return detection;
    }
    Detection missing;
    missing.chosen_missing = *chosen;
    return missing;
  }
  if (!tool.command.empty())
    if (auto found = search_path(tool.command)) return found_at(lossy_utf8(*found), true);
  for (std::string_view pattern : tool.unix_paths)
    if (auto found = resolve_candidate(pattern)) return found_at(lossy_utf8(found->native()));
  if (tool.category == "CLI Code" || tool.category == "Agents")
    if (auto found = find_in_version_managers(tool.command)) return found_at(lossy_utf8(found->native()));
  return {};
}

}  // namespace orvane
