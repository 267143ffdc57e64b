#include "catalogue/detect.h"

#include "catalogue/probe.h"
#include "catalogue/version_managers.h"

namespace orvane {

Detection detect_installed(const ToolDescriptor& tool) {
  // A tool built only for Windows is never reported installed here.
  if (tool.windows_only) return {};
  if (!tool.command.empty())
    if (auto found = search_path(tool.command)) return {true, lossy_utf8(*found), true};
  for (std::string_view pattern : tool.unix_paths)
    if (auto found = resolve_candidate(pattern)) return {true, lossy_utf8(found->native())};
  if (tool.category == "CLI Code" || tool.category == "Agents")
    if (auto found = find_in_version_managers(tool.command)) return {true, lossy_utf8(found->native())};
  return {};
}

}  // namespace orvane
