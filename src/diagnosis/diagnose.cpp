#include "diagnosis/diagnose.h"

#include <toml++/toml.h>
#include <yaml-cpp/yaml.h>

#include <nlohmann/json.hpp>

#include "actions/override_vars.h"
#include "catalogue/catalogue.h"
#include "catalogue/probe.h"
#include "diagnosis/env_definitions.h"
#include "environment/environment_scan.h"

namespace orvane {

namespace {

using nlohmann::json;

const std::vector<std::string_view> default_tools = {
    "claude", "codex",    "gemini",   "opencode", "openclaw",  "hermes",   "qwencode",
    "aider",  "zeroclaw", "picoclaw", "nanobot",  "codebuddy", "workbuddy"};

enum class ConfigFormat { json, toml, yaml };

ConfigFormat format_of(std::string_view tool_id) {
  if (tool_id == "codex" || tool_id == "codexdesktop" || tool_id == "zeroclaw") return ConfigFormat::toml;
  if (tool_id == "aider" || tool_id == "hermes") return ConfigFormat::yaml;
  return ConfigFormat::json;
}

// The runtime a tool needs ("node", "python", "go"), or "" for none.
std::string_view runtime_of(std::string_view tool_id) {
  for (std::string_view id :
       {"claude", "codex", "codexdesktop", "gemini", "opencode", "openclaw", "qwencode", "codebuddy"})
    if (tool_id == id) return "node";
  if (tool_id == "aider" || tool_id == "hermes" || tool_id == "nanobot") return "python";
  if (tool_id == "picoclaw") return "go";
  return "";
}

DiagnoseIssue env_issue(const VariableDefinitions& variable, const EnvPlaces& places) {
  const std::string& n = variable.name;
  std::string where;
  for (const EnvDefinition& definition : variable.definitions)
    where += (where.empty() ? "" : "、") + place_text(definition, places);
  return {"env:" + n,
          "env",
          "high",
          "环境变量 " + n + " 会覆盖中转配置",
          n + " 设置在：" + where +
              "。从 Orvane 启动时会自动屏蔽它，不影响这里的启动；但你自己打开的终端里，它会盖掉 Orvane "
              "写的配置，导致工具连不上或连到别处。点「清除」注释掉启动文件里的定义（先备份到 "
              "~/.orvane/repair-backup.txt）。",
          true,
          "清除"};
}

DiagnoseIssue runtime_issue(std::string_view runtime, std::string title, std::string detail) {
  return {"runtime:" + std::string(runtime),
          "runtime",
          "high",
          std::move(title),
          std::move(detail),
          true,
          "修复"};
}

DiagnoseIssue config_issue(std::string_view tool_id, std::string severity, std::string title,
                           std::string detail) {
  return {"config:" + std::string(tool_id),
          "config",
          std::move(severity),
          std::move(title),
          std::move(detail),
          true,
          "重置"};
}

// Judged on what the environment scan finds, so the two pages never disagree.
std::optional<DiagnoseIssue> check_runtime(std::string_view tool_id) {
  const std::string_view runtime = runtime_of(tool_id);
  if (runtime.empty()) return std::nullopt;
  const std::optional<EnvStatus> found = detect_runtime(runtime);
  const bool installed = found && found->installed;
  if (runtime == "python" && !installed)
    return runtime_issue("python", "未检测到 Python",
                         "Aider / Hermes / Nanobot 需要 Python 才能安装与运行。点「修复」打开安装窗口。");
  if (runtime == "go" && !installed)
    return runtime_issue("go", "未检测到 Go", "PicoClaw 需要 Go 工具链。点「修复」打开安装窗口。");
  if (runtime != "node") return std::nullopt;

  std::optional<NodeVersion> version;
  if (installed && found->version) version = parse_node_version(*found->version);
  if (!version)
    return runtime_issue(
        "node", "未检测到 Node.js",
        "该工具是命令行/Agent，需要 Node.js 运行环境才能启动。点「修复」打开安装窗口，装好后自动重新检测。");
  if (node_is_outdated(*version))
    return runtime_issue(
        "node",
        "Node.js 版本过旧（v" + std::to_string(version->major) + "." + std::to_string(version->minor) + "）",
        "OpenClaw 等工具要求 Node.js ≥ 22.19，版本过旧会「启动即闪退」。点「修复」打开安装窗口升级，"
        "装好后自动重新检测。");
  return std::nullopt;
}

bool parses_as_toml(const std::string& text) {
  try {
    (void)toml::parse(text);
    return true;
  } catch (const toml::parse_error&) {
    return false;
  }
}

// A single YAML document; an empty file is a valid (empty) document.
bool parses_as_yaml(const std::string& text) {
  try {
    return YAML::LoadAll(text).size() <= 1;
  } catch (const YAML::Exception&) {
    return false;
  }
}

// Follows object members; the last step must be a string.
const json* string_at(const json& root, std::initializer_list<std::string_view> path) {
  const json* at = &root;
  for (std::string_view key : path) {
    if (!at->is_object()) return nullptr;
    auto it = at->find(key);
    if (it == at->end()) return nullptr;
    at = &*it;
  }
  return at->is_string() ? at : nullptr;
}

std::optional<DiagnoseIssue> check_known_settings(std::string_view tool_id, const json& root) {
  const std::string name = tool_display_name(tool_id);
  if (tool_id == "opencode" && root.is_object() &&
      (root.contains("defaultProvider") || root.contains("defaultModel")))
    return config_issue(tool_id, "high", name + " 配置含已失效的旧字段",
                        "opencode 不认识 defaultProvider / defaultModel，启动会报 Unrecognized "
                        "keys。请重置后回工具卡片重新接入（新版会写成正确的 "
                        "model: ov/… 格式）。");
  if (tool_id == "openclaw") {
    const json* api = string_at(root, {"models", "providers", "ov", "api"});
    if (api && api->get<std::string>() != "openai-completions")
      return config_issue(tool_id, "high", name + " 配置的接口类型不对",
                          "OpenClaw 的 provider api 应为 openai-completions，当前是「" +
                              api->get<std::string>() + "」，会导致中转模型调不通。请重置后重新接入。");
  }
  return std::nullopt;
}

std::optional<DiagnoseIssue> check_config(std::string_view tool_id) {
  auto path = config_path(tool_id);
  if (!path) return std::nullopt;
  std::optional<std::string> text = read_text_file(*path);
  if (!text) return std::nullopt;

  std::optional<json> root;
  bool parsed = false;
  switch (format_of(tool_id)) {
    case ConfigFormat::toml:
      parsed = parses_as_toml(*text);
      break;
    case ConfigFormat::yaml:
      parsed = parses_as_yaml(*text);
      break;
    case ConfigFormat::json:
      root = json::parse(*text, nullptr, false);
      parsed = !root->is_discarded();
      break;
  }
  if (!parsed)
    return config_issue(tool_id, "medium", tool_display_name(tool_id) + " 的配置文件可能损坏",
                        "配置文件 " + lossy_utf8(path->string()) +
                            " 语法无法解析，工具可能无法启动。可重置（备份为同名 .orvane-bak "
                            "后删除，再到工具卡片重新接入即可）。");
  return root ? check_known_settings(tool_id, *root) : std::nullopt;
}

}  // namespace

Value to_json(const DiagnoseIssue& issue) {
  Value v = Value::object();
  v["id"] = issue.id;
  v["kind"] = issue.kind;
  v["severity"] = issue.severity;
  v["title"] = issue.title;
  v["detail"] = issue.detail;
  v["fixable"] = issue.fixable;
  v["fixLabel"] = issue.fix_label;
  return v;
}

std::vector<DiagnoseIssue> diagnose_inner(const std::optional<std::string>& tool_id) {
  std::vector<DiagnoseIssue> issues;
  const EnvPlaces places = machine_env_places();
  const auto& names = tool_id ? override_vars_for_tool(*tool_id) : all_override_vars();
  for (const VariableDefinitions& variable : find_definitions(names, places))
    if (!variable.definitions.empty()) issues.push_back(env_issue(variable, places));

  if (tool_id) {
    if (auto issue = check_runtime(*tool_id)) issues.push_back(std::move(*issue));
  }

  std::vector<std::string_view> tools = tool_id ? std::vector<std::string_view>{*tool_id} : default_tools;
  for (std::string_view tool : tools) {
    if (auto issue = check_config(tool)) issues.push_back(std::move(*issue));
  }
  return issues;
}

}  // namespace orvane
