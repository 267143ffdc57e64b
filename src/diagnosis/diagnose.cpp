#include "diagnosis/diagnose.h"

#include <toml++/toml.h>
#include <yaml-cpp/yaml.h>

#include <nlohmann/json.hpp>

#include "actions/override_vars.h"
#include "catalogue/catalogue.h"
#include "catalogue/probe.h"
#include "catalogue/tool_records.h"
#include "diagnosis/env_definitions.h"
#include "environment/environment_scan.h"
#include "environment/runtimes.h"

namespace orvane {

namespace {

using nlohmann::json;

// The tool whose record names the highest least Node.js version: the one an outdated Node.js fails first.
const ToolRecord* strictest_node_need() {
  auto least = [](const ToolRecord& record) {
    std::optional<NodeVersion> v = parse_node_version(record.runtime.least_version);
    return v ? std::pair(v->major, v->minor) : std::pair(0ul, 0ul);
  };
  const ToolRecord* strictest = nullptr;
  for (const ToolRecord& record : tool_records()) {
    if (record.runtime.runtime != "node" || record.runtime.least_version.empty()) continue;
    if (!strictest || least(record) > least(*strictest)) strictest = &record;
  }
  return strictest;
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
std::optional<DiagnoseIssue> check_runtime(const ToolRecord& tool) {
  const std::string_view runtime = tool.runtime.runtime;
  if (runtime.empty()) return std::nullopt;
  const std::optional<EnvStatus> found = detect_runtime(runtime);
  const bool installed = found && found->installed;
  // The runtime table's note says which tools need it.
  const std::string needed_by(find_runtime(runtime) ? find_runtime(runtime)->note : "");
  if (runtime == "python" && !installed)
    return runtime_issue("python", "未检测到 Python", needed_by + " Python 才能安装与运行。点「修复」打开安装窗口。");
  if (runtime == "go" && !installed)
    return runtime_issue("go", "未检测到 Go", needed_by + " Go 工具链。点「修复」打开安装窗口。");
  if (runtime != "node") return std::nullopt;

  std::optional<NodeVersion> version;
  if (installed && found->version) version = parse_node_version(*found->version);
  if (!version)
    return runtime_issue(
        "node", "未检测到 Node.js",
        "该工具是命令行/Agent，需要 Node.js 运行环境才能启动。点「修复」打开安装窗口，装好后自动重新检测。");
  if (node_is_outdated(*version)) {
    const ToolRecord* strictest = strictest_node_need();
    const std::string who = strictest ? std::string(strictest->name) + " 等工具" : "部分工具";
    const std::string least = strictest ? std::string(strictest->runtime.least_version) : "22.19";
    return runtime_issue(
        "node",
        "Node.js 版本过旧（v" + std::to_string(version->major) + "." + std::to_string(version->minor) + "）",
        who + "要求 Node.js ≥ " + least + "，版本过旧会「启动即闪退」。点「修复」打开安装窗口升级，装好后自动重新检测。");
  }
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
const json* string_at(const json& root, const std::vector<std::string_view>& path) {
  const json* at = &root;
  for (std::string_view key : path) {
    if (!at->is_object()) return nullptr;
    auto it = at->find(key);
    if (it == at->end()) return nullptr;
    at = &*it;
  }
  return at->is_string() ? at : nullptr;
}

std::string with_found(std::string_view detail, const std::string& found) {
  std::string out(detail);
  if (size_t at = out.find("{found}"); at != std::string::npos) out.replace(at, 7, found);
  return out;
}

// The known bad settings of the tool's record.
std::optional<DiagnoseIssue> check_known_settings(const ToolRecord& tool, const json& root) {
  const std::string name = tool_display_name(tool.id);
  for (const SettingCheck& check : tool.checks) {
    if (check.kind == SettingCheck::Kind::stale_members) {
      if (!root.is_object()) continue;
      for (std::string_view member : check.path)
        if (root.contains(member))
          return config_issue(tool.id, "high", name + std::string(check.title), std::string(check.detail));
    } else if (const json* found = string_at(root, check.path); found && *found != check.expected) {
      return config_issue(tool.id, "high", name + std::string(check.title),
                          with_found(check.detail, found->get<std::string>()));
    }
  }
  return std::nullopt;
}

std::optional<DiagnoseIssue> check_config(const ToolRecord& tool) {
  auto path = config_path(tool.id);
  if (!path) return std::nullopt;
  std::optional<std::string> text = read_text_file(*path);
  if (!text) return std::nullopt;

  std::optional<json> root;
  bool parsed = false;
  switch (tool.config_format) {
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
    return config_issue(tool.id, "medium", tool_display_name(tool.id) + " 的配置文件可能损坏",
                        "配置文件 " + lossy_utf8(path->string()) +
                            " 语法无法解析，工具可能无法启动。可重置（备份为同名 .orvane-bak "
                            "后删除，再到工具卡片重新接入即可）。");
  return root ? check_known_settings(tool, *root) : std::nullopt;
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

  const ToolRecord* tool = tool_id ? find_record(*tool_id) : nullptr;
  if (tool)
    if (auto issue = check_runtime(*tool)) issues.push_back(std::move(*issue));

  const std::vector<const ToolRecord*> tools =
      tool_id ? (tool ? std::vector<const ToolRecord*>{tool} : std::vector<const ToolRecord*>{}) : records_diagnosed();
  for (const ToolRecord* each : tools) {
    if (auto issue = check_config(*each)) issues.push_back(std::move(*issue));
  }
  return issues;
}

}  // namespace orvane
