/*
 * Command handlers that read their arguments, call the MCP change, store, import and probe
 * functions, and return the result as a Value parsed from dumped JSON. Any error those functions
 * return passes straight through as the command's failure. Listing loads the list, importing it on
 * first use, and checks it against every tool's file; the change commands answer with the changed
 * server as shown_server_json renders it.
 */
#include "mcp/mcp_commands.h"

#include <algorithm>

#include "mcp/mcp_changes.h"
#include "mcp/mcp_entries.h"
#include "mcp/mcp_files.h"
#include "mcp/mcp_import.h"
#include "mcp/mcp_probe.h"
#include "mcp/mcp_store.h"

namespace orvane {
namespace {

// The time limit in seconds handed to probe_mcp_server for a test.
constexpr int kTestSeconds = 30;

// A failed change passes its message on unchanged; a success becomes the server's shown JSON.
CommandResult shown(const std::expected<McpServer, std::string>& server) {
  if (!server) return std::unexpected(server.error());
  return Value::parse(shown_server_json(*server).dump());
}

// The tools of each server's list whose file lacks its entry, by server name.
std::map<std::string, Json> missing_entries(const std::vector<McpServer>& servers) {
  std::map<std::string, Json> missing;
  for (const ToolRecord* record : mcp_tool_records()) {
    auto entries = read_mcp_entries(*record->mcp);
    for (const McpServer& server : servers) {
      // Only the tools a server lists are checked for it. A file that cannot be read counts every
      // server listing its tool as missing there. Pushing onto an absent map member starts it as
      // an array.
      if (std::find(server.tools.begin(), server.tools.end(), record->id) == server.tools.end()) continue;
      if (!entries || !entries->contains(server.name)) missing[server.name].push_back(record->id);
    }
  }
  return missing;
}

}  // namespace

CommandResult list_mcp_servers_command(const Args&) {
  std::optional<McpImportResult> imported;
  auto servers = load_or_import_mcp_servers(&imported);
  if (!servers) return std::unexpected(servers.error());
  std::map<std::string, Json> missing = missing_entries(*servers);
  Json list = Json::array();
  for (const McpServer& server : *servers) {
    Json item = shown_server_json(server);
    // A server with nothing missing gets an empty array, not an absent member.
    item["missing"] = missing.contains(server.name) ? missing[server.name] : Json::array();
    list.push_back(std::move(item));
  }
  // An unset import result is written as null.
  Json out = {{"servers", list}, {"imported", imported ? import_result_json(*imported) : Json()}};
  return Value::parse(out.dump());
}

CommandResult add_mcp_server_command(const Args& args) {
  return shown(add_mcp_server(args.object("server")));
}

CommandResult edit_mcp_server_command(const Args& args) {
  return shown(edit_mcp_server(args.text("name"), args.object("server")));
}

CommandResult remove_mcp_server_command(const Args& args) {
  return answer_true(remove_mcp_server(args.text("name")));
}

CommandResult switch_mcp_server_command(const Args& args) {
  return shown(switch_mcp_server(args.text("name"), args.text("toolId"), args.flag("on")));
}

CommandResult import_mcp_servers_command(const Args&) {
  auto servers = load_or_import_mcp_servers();
  if (!servers) return std::unexpected(servers.error());
  // The import runs on the loaded list, which is then saved; a failed save fails the command after
  // the import has already run.
  McpImportResult result = import_mcp_servers(*servers);
  if (auto saved = save_mcp_servers(*servers); !saved) return std::unexpected(saved.error());
  return Value::parse(import_result_json(result).dump());
}

CommandResult test_mcp_server_command(const Args& args) {
  auto servers = load_or_import_mcp_servers();
  if (!servers) return std::unexpected(servers.error());
  // Servers are matched by exact name, and the first match is probed.
  auto found = std::find_if(servers->begin(), servers->end(), [&](const McpServer& s) { return s.name == args.text("name"); });
  if (found == servers->end()) return std::unexpected("找不到名为 " + args.text("name") + " 的 MCP 服务");
  auto result = probe_mcp_server(*found, kTestSeconds);
  if (!result) return std::unexpected(result.error());
  return Value::parse(probe_result_json(*result).dump());
}

}  // namespace orvane
