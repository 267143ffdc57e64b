#include "diagnosis/diagnose.h"

#include <toml++/toml.h>
#include <yaml-cpp/yaml.h>

#include <nlohmann/json.hpp>

#include <map>

#include "actions/override_vars.h"
#include "catalogue/catalogue.h"
#include "catalogue/probe.h"
#include "catalogue/tool_records.h"
#include "diagnosis/env_definitions.h"
#include "diagnosis/login_shell.h"
#include "environment/environment_scan.h"
#include "environment/runtimes.h"
#include "formats/json_edit.h"
#include "formats/json_pretty.h"

namespace orvane {

namespace {

using nlohmann::json;

std::string joined_places(const std::vector<std::string>& places) {
  std::string out;
  for (const std::string& place : places) out += (out.empty() ? "" : "、") + place;
  return out;
}

// Where a definition Orvane may not change has to be changed instead.
std::string admin_step(const EnvDefinition& definition, const std::string& name, const EnvPlaces& places) {
  if (definition.source == DefinitionSource::launchctl) return "在终端运行 launchctl unsetenv " + name;
  return "用管理员权限编辑 " + place_text(definition, places);
}

DiagnoseIssue function_issue(const std::string& n, const std::vector<const EnvDefinition*>& in_functions,
                             const EnvPlaces& places) {
  std::string where;
  for (const EnvDefinition* d : in_functions)
    where += (where.empty() ? "" : "、") + place_text(*d, places) + "的函数 " + d->function;
  return {"env:" + n,
          "env",
          "low",
          "环境变量 " + n + " 只在函数里设置",
          n + " 设置在 " + where + " 里，只在调用该函数后才生效，新开的终端默认没有它，无需清除。",
          false,
          ""};
}

// Only this process has the variable (functions aside).
bool only_in_process(const VariableDefinitions& variable) {
  bool any = false;
  for (const EnvDefinition& definition : variable.definitions) {
    if (!definition.function.empty()) continue;
    if (definition.source != DefinitionSource::process) return false;
    any = true;
  }
  return any;
}

// The variable's issue, or none when nothing sets it. For a variable found only in this process, what a
// new login shell has (`shell`) tells "only here" from "set somewhere Orvane cannot see".
std::optional<DiagnoseIssue> env_issue(const VariableDefinitions& variable, const EnvPlaces& places,
                                       const std::optional<std::map<std::string, std::string>>& shell) {
  const std::string& n = variable.name;
  std::vector<std::string> where, admin;
  std::vector<const EnvDefinition*> in_functions;
  bool user_files = false, only_process = true;
  for (const EnvDefinition& definition : variable.definitions) {
    if (!definition.function.empty()) {
      in_functions.push_back(&definition);
      continue;
    }
    where.push_back(place_text(definition, places));
    if (definition.source != DefinitionSource::process) only_process = false;
    if (definition.source == DefinitionSource::file && definition.user_can_change)
      user_files = true;
    else if (definition.source != DefinitionSource::process)
      admin.push_back(admin_step(definition, n, places));
  }
  if (where.empty()) {
    if (in_functions.empty()) return std::nullopt;
    return function_issue(n, in_functions, places);
  }
  if (only_process) {
    if (shell && shell->contains(n)) {
      where.push_back("新开的终端（没找到设置它的文件）");
      admin.push_back("找到设置 " + n + " 的启动文件或程序后删除");
    }
  }
  const bool fixable = user_files || admin.empty();
  std::string detail = n + " 设置在：" + joined_places(where) +
                       "。从 Orvane 启动时会自动屏蔽它，不影响这里的启动；但你自己打开的终端里，它会盖掉 Orvane "
                       "写的配置，导致工具连不上或连到别处。";
  if (fixable) detail += "点「清除」注释掉启动文件里的定义（先备份到 ~/.orvane/repair-backup.txt）。";
  if (!admin.empty())
    detail += std::string(fixable ? "另有" : "") + "这些位置 Orvane 改不了，需要你自己处理：" + joined_places(admin) + "。";
  return DiagnoseIssue{"env:" + n, "env", "high", "环境变量 " + n + " 会覆盖中转配置", std::move(detail), fixable,
                       fixable ? "清除" : ""};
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
  const std::optional<RuntimeRecord> record = find_runtime(runtime);
  const std::string needed_by(record ? record->note : "");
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
  // The tool's own need, from its package's engines field.
  const std::optional<NodeVersion> least = parse_node_version(tool.runtime.least_version);
  if (least && *version < *least) {
    const std::string have = "v" + std::to_string(version->major) + "." + std::to_string(version->minor);
    return runtime_issue("node", "Node.js 版本过旧（" + have + "）",
                         std::string(tool.name) + " 要求 Node.js ≥ " + std::string(tool.runtime.least_version) +
                             "，版本过旧会「启动即闪退」。点「修复」打开安装窗口升级，装好后自动重新检测。");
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
      // An empty file is no JSON document to its tool.
      if (auto doc = json_edit::parse(*text, tool.config ? tool.config->json : json_edit::Dialect::strict);
          doc && text->find_first_not_of(" \t\r\n") != std::string::npos) {
        root = std::move(doc->value);
        parsed = true;
      }
      break;
    case ConfigFormat::shell:
      // Only the tool's own interpreter can tell.
      return std::nullopt;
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
  const std::vector<VariableDefinitions> variables = find_definitions(names, places);
  std::vector<std::string_view> only_here;
  for (const VariableDefinitions& variable : variables)
    if (only_in_process(variable)) only_here.push_back(variable.name);
  const auto shell = only_here.empty() ? std::nullopt : login_shell_variables(only_here);  // one shell for all
  for (const VariableDefinitions& variable : variables)
    if (auto issue = env_issue(variable, places, shell)) issues.push_back(std::move(*issue));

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
