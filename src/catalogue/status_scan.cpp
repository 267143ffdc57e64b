/*
 * Builds the state the page shows for each catalogue tool. scan_without_version detects the
 * install, reads the configuration file once and derives from it the parse error, route, model and
 * status text. scan_tools then runs the version probes, one thread per installed tool that has a
 * version argument, and joins them all before returning. Each thread writes only to its own
 * ToolStatus in state.tools, and the vector is not resized while they run. The to_json overloads
 * give the page's objects.
 */
#include "catalogue/status_scan.h"

#include <thread>

#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "catalogue/detect.h"
#include "catalogue/probe.h"
#include "catalogue/tool_config.h"
#include "catalogue/version_probe.h"

namespace orvane {
namespace {

// The checks run in priority order, and the first match wins. A missing chosen path outranks
// everything, then not installed. IDE tools stop at "installed", and a parse error hides the
// route. For example, an installed tool whose valid file names the relay host gives "已接入澄岚中转".
std::string status_text(const ToolStatus& status, std::optional<Route> route) {
  if (status.chosen_path_missing) return "指定的路径已不存在";
  if (!status.installed) return "未安装";
  if (status.no_model_config) return "已安装";
  if (!status.config_error.empty()) return "配置文件有误";
  if (route == Route::relay) return "已接入澄岚中转";
  if (route == Route::official) return "已接入官方";
  return "已安装，未启用";
}

// Everything but the version: the configuration file is read afresh.
ToolStatus scan_without_version(const ToolDescriptor& tool) {
  ToolStatus status;
  status.id = tool.id;
  status.name = tool.name;
  status.category = tool.category;
  auto config = config_path(tool.id);
  // Tools in the "IDE" category count as having no model configuration, which makes status_text
  // stop at "已安装".
  status.no_model_config = tool.category == "IDE";
  status.has_official = official_base_url(tool.id).has_value();
  Detection detection = detect_installed(tool);
  status.installed = detection.installed;
  status.installed_path = detection.location;
  // This holds the detected location when the user's chosen executable was used, otherwise the
  // chosen path that has gone missing, or none.
  status.chosen_path = detection.chosen ? detection.location : detection.chosen_missing;
  status.chosen_path_missing = detection.chosen_missing.has_value();

  std::optional<Route> route;
  std::optional<std::string> model;
  if (config)
    if (auto text = read_text_file(*config)) {
      status.config_error = config_parse_error(tool.config_format, *text, tool.config ? tool.config->json : json_edit::Dialect::strict).value_or("");
      // The route is only looked for in a file that parses. read_model is still called, and for
      // text that does not parse it gives none.
      if (status.config_error.empty()) route = recognise_route(*text);
      model = read_model(tool.id, *text);
    }
  // Without a model read from the file, the descriptor's default model is shown.
  status.current_model = model ? *model : std::string(tool.default_model);

  status.status_text = status_text(status, route);
  // A tool that is not here is not connected, even where it shares another tool's files.
  status.configured = status.installed && route.has_value();
  status.config_path = config ? lossy_utf8(config->native()) : "";
  return status;
}

void probe_version(ToolStatus& status) {
  // The version stays none for a tool that is not installed or has no location.
  if (!status.installed || !status.installed_path) return;
  if (auto argument = version_argument(status.id))
    status.version = probe_tool_version(*status.installed_path, *argument);
}

}  // namespace

RuntimeState scan_tools() {
  RuntimeState state;
  state.relay_base_url = settings::relay_base_url;
  for (const ToolDescriptor& tool : tool_descriptors()) state.tools.push_back(scan_without_version(tool));

  // One thread per probed tool: at most the size of the version table, and each one only waits on its
  // child. A hung tool then costs the time limit once, not once per tool.
  std::vector<std::jthread> probes;
  for (ToolStatus& status : state.tools) {
    // A tool without a version argument gets no thread at all.
    if (!status.installed || !version_argument(status.id)) continue;
    try {
      // The lambda keeps a reference into state.tools, which stays valid because the vector is not
      // resized until the threads are joined.
      probes.emplace_back([&status] { probe_version(status); });
    } catch (const std::system_error&) {
      // The std::jthread constructor throws std::system_error when no thread can be started.
      probe_version(status);  // no thread to be had: probe here instead
    }
  }
  // Destroying each std::jthread joins it, so every probe has finished before the state is
  // returned.
  probes.clear();  // joins
  return state;
}

Value to_json(const ToolStatus& s) {
  Value v = Value::object();
  v["id"] = s.id;
  v["name"] = s.name;
  v["category"] = s.category;
  v["installed"] = s.installed;
  // An absent optional becomes JSON null rather than an empty string.
  v["installedPath"] = s.installed_path ? Value(*s.installed_path) : Value(nullptr);
  v["configPath"] = s.config_path;
  v["version"] = s.version ? Value(*s.version) : Value(nullptr);
  v["currentModel"] = s.current_model;
  v["configured"] = s.configured;
  v["noModelConfig"] = s.no_model_config;
  v["hasOfficial"] = s.has_official;
  v["statusText"] = s.status_text;
  v["chosenPath"] = s.chosen_path ? Value(*s.chosen_path) : Value(nullptr);
  v["chosenPathMissing"] = s.chosen_path_missing;
  v["configError"] = s.config_error;
  return v;
}

Value to_json(const RuntimeState& state) {
  Value tools = Value::array();
  for (const ToolStatus& status : state.tools) tools.push_back(to_json(status));
  Value v = Value::object();
  v["relayBaseUrl"] = state.relay_base_url;
  v["tools"] = std::move(tools);
  return v;
}

}  // namespace orvane
