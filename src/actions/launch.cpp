#include "actions/launch.h"

#include <nlohmann/json.hpp>

#include "actions/override_vars.h"
#include "catalogue/detect.h"
#include "catalogue/probe.h"
#include "platform/opener.h"
#include "profiles/env_values.h"

namespace orvane {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::optional<json> read_json(const fs::path& file) {
  std::optional<std::string> text = read_text_file(file);
  if (!text) return std::nullopt;
  json value = json::parse(*text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

const json* string_member(const json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? &*it : nullptr;
}

std::string command_line_for(const ToolDescriptor& tool, const std::optional<fs::path>& home) {
  if (tool.id == "openclaw") return "openclaw chat";
  if (tool.id == "codebuddy") {
    std::optional<std::string> model =
        home ? codebuddy_model(*home / ".codebuddy" / "models.json") : std::nullopt;
    return model ? "codebuddy --model " + shell_single_quote(*model) : "codebuddy";
  }
  return std::string(tool.command);
}

std::vector<EnvExport> exports_for(const ToolDescriptor& tool, const std::optional<fs::path>& home) {
  if (!home) return {};
  if (tool.id == "claude") {
    auto settings_file = config_path("claude");
    return settings_file ? claude_exports(*settings_file) : std::vector<EnvExport>{};
  }
  if (tool.id == "gemini") return gemini_exports(*home / ".gemini" / ".env");
  return {};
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

std::vector<EnvExport> gemini_exports(const fs::path& env_file) {
  std::optional<std::string> text = read_text_file(env_file);
  if (!text) return {};
  std::vector<EnvExport> out;
  for (std::string_view name : {"GEMINI_API_KEY", "GOOGLE_GEMINI_BASE_URL"}) {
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

std::optional<std::string> codebuddy_model(const fs::path& models_file) {
  std::optional<json> root = read_json(models_file);
  if (!root || !root->is_object()) return std::nullopt;
  auto models = root->find("models");
  if (models == root->end() || !models->is_array() || models->empty()) return std::nullopt;
  const json* id = string_member(models->front(), "id");
  if (!id) return std::nullopt;
  return id->get<std::string>();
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
  std::optional<ToolDescriptor> tool = find_tool(tool_id);
  if (!tool) return std::unexpected("不支持的工具");
  if (tool->id == "codexdesktop") return std::unexpected("Codex 桌面端仅支持 Windows");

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
  if (found.location && !found.on_search_path) script.tool_dir = fs::path(*found.location).parent_path().string();
  return write_and_open_script(ScriptKind::launch, tool->id, launch_script_text(script));
}

}  // namespace orvane
