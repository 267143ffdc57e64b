// `orvane-cli mcp …`: Orvane's list of MCP servers and the tools each one is on for. Environment values
// and headers may hold keys: they are never printed, and an error never repeats them.
#include <cstdlib>
#include <iostream>

#include "catalogue/tool_records.h"
#include "handlers.h"
#include "parse_args.h"
#include "table_call.h"
#include "terminal_output.h"

namespace orvane::cli {

namespace {

// Ids that match no tool record are shown as they stand.
std::string tool_name(const std::string& id) {
  const ToolRecord* record = find_record(id);
  return record ? std::string(record->name) : id;
}

std::string tool_names(const Value& ids) {
  std::string out;
  // Joins the names with "、"; an empty list gives an empty string.
  for (const Value& id : ids) out += (out.empty() ? "" : "、") + tool_name(id.get<std::string>());
  return out;
}

// What the server runs or reaches, in one line.
std::string definition_line(const Value& server) {
  // Remote servers show only their URL; local ones show the command and its arguments joined by
  // single spaces, without quoting.
  if (server["transport"] != "stdio") return server.value("url", "");
  std::string line = server.value("command", "");
  for (const Value& arg : server.value("args", Value::array())) line += " " + arg.get<std::string>();
  return line;
}

std::string kind_text(const Value& server) {
  const std::string transport = server["transport"].get<std::string>();
  // Any transport other than stdio or http is shown as SSE.
  return transport == "stdio" ? "本地" : transport == "http" ? "HTTP" : "SSE";
}

void print_import(const Value& result) {
  // Each count is the size of that member of the import result, so the added, merged and conflicts
  // members must be there.
  const auto count = [&](const char* key) { return result[key].size(); };
  std::cout << "从各工具导入：新增 " << count("added") << " 个，合并 " << count("merged") << " 个";
  if (count("conflicts")) std::cout << "，" << count("conflicts") << " 个同名但内容不同，未导入";
  std::cout << "。\n";
  // Each conflict is listed with every version of its definition and the tools that hold that
  // version.
  for (const Value& conflict : result["conflicts"]) {
    std::cout << "  " << conflict["name"].get<std::string>() << "：\n";
    for (const Value& variant : conflict["variants"])
      std::cout << "    " << variant["text"].get<std::string>() << "（" << tool_names(variant["tools"]) << "）\n";
  }
  for (const Value& problem : result["problems"]) std::cout << "  " << problem.get<std::string>() << "\n";
}

// "NAME=VALUE", or "NAME" alone for the value of that variable in this environment (so that a key need
// not be typed on the command line). The value is never part of an error.
std::expected<std::pair<std::string, std::string>, std::string> env_assignment(const std::string& word) {
  // Splits at the first "=", so the value may contain more: "A=b=c" gives name "A" and value
  // "b=c"; "=x" has an empty name and is refused.
  const size_t equals = word.find('=');
  const std::string name = word.substr(0, equals);
  if (name.empty()) return std::unexpected("--env 应写成 变量名=值，或只写变量名（取当前环境里的值）");
  if (equals != std::string::npos) return std::pair(name, word.substr(equals + 1));
  const char* value = std::getenv(name.c_str());
  // Only the variable's name, through shown_word, can appear in the error, never its value.
  const std::string shown = shown_word(name);
  if (!value) return std::unexpected("当前环境里没有变量" + (shown.empty() ? std::string() : " " + shown));
  return std::pair(name, std::string(value));
}

std::expected<std::pair<std::string, std::string>, std::string> header_line(const std::string& word) {
  // Splits at the first colon and strips the spaces that follow it: "Authorization: Bearer x"
  // gives name "Authorization" and value "Bearer x". A value of only spaces becomes empty.
  const size_t colon = word.find(':');
  std::string name = word.substr(0, colon);
  if (colon == std::string::npos || name.empty()) return std::unexpected("--header 应写成 '名称: 值'");
  std::string value = word.substr(colon + 1);
  value.erase(0, value.find_first_not_of(' '));
  return std::pair(name, value);
}

// The server of `mcp add` from its flags; a usage error names what is wrong.
std::expected<nlohmann::json, std::string> server_of(const Invocation& call) {
  // The checks run in order: at least one of --command and --url, then flags that belong to the
  // other kind, then the tool ids; the first failure is the text returned.
  const bool local = call.has("command"), remote = call.has("url");
  if (!local && !remote) return std::unexpected("请用 --command 给出启动命令，或用 --url 给出服务地址");
  for (std::string_view flag : {"arg", "env"})
    if (remote && call.has(flag)) return std::unexpected("--" + std::string(flag) + " 只用于 --command");
  for (std::string_view flag : {"header", "sse"})
    if (local && call.has(flag)) return std::unexpected("--" + std::string(flag) + " 只用于 --url");
  nlohmann::json server = {{"name", call.operands[0]}, {"tools", call.all("tool")}};
  // Every --tool must name a known tool before the server is built; the first unknown one is named
  // in the error when shown_word allows it.
  for (const std::string& tool : call.all("tool"))
    if (!find_record(tool)) {
      const std::string shown = shown_word(tool);
      return std::unexpected(shown.empty() ? "没有这个工具" : "没有这个工具：" + shown);
    }
  if (local) {
    server["transport"] = "stdio";
    server["command"] = *call.value("command");
    server["args"] = call.all("arg");
    nlohmann::json env = nlohmann::json::object();
    // Later --env words with the same name overwrite earlier ones in the object.
    for (const std::string& word : call.all("env")) {
      auto pair = env_assignment(word);
      if (!pair) return std::unexpected(pair.error());
      env[pair->first] = pair->second;
    }
    server["env"] = env;
  } else {
    // A remote server uses HTTP unless --sse is given.
    server["transport"] = call.has("sse") ? "sse" : "http";
    server["url"] = *call.value("url");
    nlohmann::json headers = nlohmann::json::object();
    // As with --env, a repeated header name keeps its last value.
    for (const std::string& word : call.all("header")) {
      auto pair = header_line(word);
      if (!pair) return std::unexpected(pair.error());
      headers[pair->first] = pair->second;
    }
    server["headers"] = headers;
  }
  return server;
}

}  // namespace

int run_mcp_list(const Invocation& call) {
  CommandResult list = call_command("list_mcp_servers");
  if (auto code = printed_as_json(call.json, list)) return *code;
  if (!list) return fail(kExitFailed, list.error());
  // An import done while listing is reported first, ahead of the table.
  if (!(*list)["imported"].is_null()) print_import((*list)["imported"]);
  const Value& servers = (*list)["servers"];
  if (servers.empty()) {
    std::cout << "还没有 MCP 服务。添加：orvane-cli mcp add 名称 --command 命令；从各工具导入：orvane-cli mcp import\n";
    return kExitOk;
  }
  std::vector<std::vector<Cell>> rows;
  for (const Value& server : servers) {
    // A server that is on for no tool shows a dim placeholder instead of an empty cell.
    Cell tools = server["tools"].empty() ? Cell{"（未开启）", Tone::dim} : Cell{tool_names(server["tools"])};
    // Tools whose config files lack a server that is on for them are named, and the whole cell
    // switches to the warning tone.
    if (!server["missing"].empty()) tools = {tools.text + "；" + tool_names(server["missing"]) + " 的文件里缺少它", Tone::warn};
    rows.push_back({{server["name"].get<std::string>()}, {kind_text(server)}, {definition_line(server)}, tools});
  }
  print_table(std::cout, stdout_style(), {{"名称"}, {"类型", Cut::end, 4}, {"命令或地址", Cut::end, 12}, {"开启的工具", Cut::end, 8, 2}},
              rows);
  return kExitOk;
}

int run_mcp_add(const Invocation& call) {
  auto server = server_of(call);
  // Usage errors found while building the server exit 2 with a pointer to the subcommand's help;
  // the command is never called then.
  if (!server) return fail(kExitUsage, server.error() + "（orvane-cli mcp add --help 查看用法）");
  CommandResult added = call_command("add_mcp_server", {{"server", *server}});
  if (auto code = printed_as_json(call.json, added)) return *code;
  if (!added) return fail(kExitFailed, added.error());
  std::cout << "已添加 MCP 服务 " << call.operands[0];
  // The enabled tools come from the answer, not from the flags.
  if (!(*added)["tools"].empty()) std::cout << "，已为 " << tool_names((*added)["tools"]) << " 开启";
  std::cout << "。\n";
  return kExitOk;
}

int run_mcp_remove(const Invocation& call) {
  CommandResult removed = call_command("remove_mcp_server", {{"name", call.operands[0]}});
  if (auto code = printed_as_json(call.json, removed)) return *code;
  if (!removed) return fail(kExitFailed, removed.error());
  // The answer is only checked for failure; the message says the server was also removed from each
  // tool's config.
  std::cout << "已删除 MCP 服务 " << call.operands[0] << "，并从各工具的配置里移除。\n";
  return kExitOk;
}

// `mcp on` and `mcp off`: one switch per tool, in the order given; stops at the first failure.
int switch_tools(const Invocation& call, bool on) {
  // The first operand is the server name; every operand after it is a tool id, switched in the
  // order given.
  const std::string name = call.operands[0];
  Value last;
  for (size_t i = 1; i < call.operands.size(); ++i) {
    CommandResult switched =
        call_command("switch_mcp_server", {{"name", name}, {"toolId", call.operands[i]}, {"on", on}});
    // A failure ends the loop, and switches already made are not undone.
    if (!switched) return fail(kExitFailed, switched.error());
    last = *switched;
    // Plain mode prints one line per switch as it happens; with --json only the last tool's answer
    // is printed, at the end.
    if (!call.json)
      std::cout << "已为 " << tool_name(call.operands[i]) << (on ? " 开启 " : " 关闭 ") << name << "。\n";
  }
  if (call.json) print_json(last);
  return kExitOk;
}

int run_mcp_on(const Invocation& call) {
  return switch_tools(call, true);
}

int run_mcp_off(const Invocation& call) {
  return switch_tools(call, false);
}

int run_mcp_import(const Invocation& call) {
  CommandResult result = call_command("import_mcp_servers");
  if (auto code = printed_as_json(call.json, result)) return *code;
  if (!result) return fail(kExitFailed, result.error());
  print_import(*result);
  return kExitOk;
}

int run_mcp_test(const Invocation& call) {
  CommandResult result = call_command("test_mcp_server", {{"name", call.operands[0]}});
  // With --json only a successful answer is printed as JSON; a failure takes the same path as in
  // plain mode.
  if (call.json && result) {
    print_json(*result);
    return kExitOk;
  }
  // An error saying no server has that name exits 1; any other failure, such as a failed
  // connection, exits with kExitNotOk, the code the help gives for a problem in the checked
  // object.
  if (!result) return fail(result.error().find("找不到名为") != std::string::npos ? kExitFailed : kExitNotOk, result.error());
  const Style style = stdout_style();
  std::cout << paint(style, Tone::good, "连接成功") << "：" << (*result)["serverName"].get<std::string>() << " "
            << (*result)["serverVersion"].get<std::string>() << "，" << (*result)["tools"].size() << " 个工具\n";
  for (const Value& tool : (*result)["tools"]) {
    std::cout << "  " << paint(style, Tone::bold, tool["name"].get<std::string>());
    const std::string description = tool["description"].get<std::string>();
    // A tool's description is cut to 60 columns and left out when empty.
    if (!description.empty()) std::cout << "  " << paint(style, Tone::dim, fit_width(description, 60));
    std::cout << "\n";
  }
  return kExitOk;
}

}  // namespace orvane::cli
