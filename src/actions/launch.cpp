#include "actions/launch.h"

#include <nlohmann/json.hpp>

#include "actions/override_vars.h"
#include "catalogue/detect.h"
#include "catalogue/probe.h"
#include "catalogue/tool_config.h"
#include "catalogue/tool_records.h"
#include "formats/json_pretty.h"
#include "platform/opener.h"
#include "profiles/env_values.h"

namespace orvane {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::optional<json> read_json(const fs::path& file) {
  std::optional<std::string> text = read_text_file(file);
  if (!text) return std::nullopt;
  return parse_json(*text);
}

const json* string_member(const json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? &*it : nullptr;
}

std::string command_line_for(const ToolDescriptor& tool, const std::optional<fs::path>& home) {
  std::string line(tool.command);
  if (!tool.launch.args.empty()) line += " " + std::string(tool.launch.args);
  if (!tool.launch.model_flag.empty())
    if (auto model = home ? model_in_home(tool, *home) : std::nullopt)
      line += " " + std::string(tool.launch.model_flag) + " " + shell_single_quote(*model);
  return line;
}

std::vector<EnvExport> exports_for(const ToolDescriptor& tool, const std::optional<fs::path>& home) {
  if (!home) return {};
  const LaunchExports& exports = tool.launch.exports;
  if (exports.kind == LaunchExports::Kind::none) return {};
  const fs::path file = file_under(*home, exports.file);
  if (exports.kind == LaunchExports::Kind::claude_settings) return claude_exports(file);
  return env_file_exports(file, exports.names);
}

}  // namespace

std::vector<EnvExport> claude_exports(const fs::path& settings_file) {
  std::optional<json> root = read_json(settings_file);
  if (!root || !root->is_object()) return {};
  static const json no_env = json::object();
  auto env_it = root->find("env");
  const json& env = env_it != root->end() && env_it->is_object() ? *env_it : no_env;

  std::vector<EnvExport> out;
  for (std::string_view name : {"ANTHROPIC_BASE_URL", "ANTHROPIC_AUTH_TOKEN", "ANTHROPIC_DEFAULT_OPUS_MODEL",
                                "ANTHROPIC_DEFAULT_SONNET_MODEL", "ANTHROPIC_DEFAULT_HAIKU_MODEL"}) {
    if (const json* value = string_member(env, name))
      out.push_back({std::string(name), value->get<std::string>()});
  }
  const json* model = string_member(*root, "model");
  if (!model) model = string_member(env, "ANTHROPIC_MODEL");
  if (model) out.push_back({"ANTHROPIC_MODEL", model->get<std::string>()});
  return out;
}

std::vector<EnvExport> env_file_exports(const fs::path& env_file, const std::vector<std::string_view>& names) {
  std::optional<std::string> text = read_text_file(env_file);
  if (!text) return {};
  std::vector<EnvExport> out;
  for (std::string_view name : names) {
    const std::string prefix = std::string(name) + "=";
    std::optional<std::string> last;
    size_t start = 0;
    while (start < text->size()) {
      size_t end = text->find('\n', start);
      if (end == std::string::npos) end = text->size();
      std::string_view line(text->data() + start, end - start);
      if (line.ends_with('\r')) line.remove_suffix(1);
      line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
      if (line.starts_with(prefix)) last = env_value_unquoted(line.substr(prefix.size()));
      start = end + 1;
    }
    if (last) out.push_back({std::string(name), *last});
  }
  return out;
}

std::optional<std::string> configured_model(const ToolDescriptor& tool, const fs::path& file) {
  std::optional<std::string> text = read_text_file(file);
  if (!text) return std::nullopt;
  return read_model(tool.id, *text);
}

std::optional<std::string> model_in_home(const ToolDescriptor& tool, const fs::path& home) {
  if (tool.config && tool.config->base == FileAt::Base::xdg_config)
    if (auto path = file_path(*tool.config)) return configured_model(tool, *path);
  if (!tool.config || tool.config->base != FileAt::Base::home) return std::nullopt;
  return configured_model(tool, file_under(home, *tool.config));
}

LaunchScript launch_script_for(const ToolDescriptor& tool, const std::optional<fs::path>& home) {
  LaunchScript script;
  script.working_dir = home ? home->string() : "/tmp";
  script.unset_vars = override_vars_for_tool(tool.id);
  script.exports = exports_for(tool, home);
  script.command_line = command_line_for(tool, home);
  return script;
}

std::expected<void, std::string> launch_tool(std::string_view tool_id) {
  const ToolDescriptor* tool = find_tool(tool_id);
  if (!tool) return std::unexpected("不支持的工具");
  if (tool->windows_only) return std::unexpected(std::string(tool->name) + "仅支持 Windows");

  if (tool->category == "Desktop" || tool->category == "IDE") {
    Detection found = detect_installed(*tool);
    if (!found.location) return std::unexpected("未检测到安装，请先安装");
    if (auto opened = platform::open_application(*found.location); !opened)
      return std::unexpected("打开失败: " + opened.error());
    return {};
  }

  if (tool->command.empty()) return std::unexpected("该工具无法直接启动");
  auto home = home_dir();
  LaunchScript script = launch_script_for(*tool, home ? std::optional<fs::path>(*home) : std::nullopt);
  Detection found = detect_installed(*tool);
  if (found.chosen_missing) return std::unexpected("指定的路径已不存在：" + *found.chosen_missing);
  if (found.location && !found.on_search_path) script.tool_dir = fs::path(*found.location).parent_path().string();
  // A chosen executable may have any name: it is run by its path.
  if (found.chosen) script.command_line.replace(0, tool->command.size(), shell_single_quote(*found.location));
  return write_and_open_script(ScriptKind::launch, tool->id, launch_script_text(script, script_terminal()));
}

}  // namespace orvane
