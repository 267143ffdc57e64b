/*
 * Builds Orvane's server list from the MCP entries in every tool's own file. Entries are read tool
 * by tool and kept only when they become a server that survives a round trip through Orvane's own
 * JSON form. They are grouped by name in the order names are first met, and identical definitions
 * under one name merge into one server on for all their tools. Against the list, a matching
 * definition adds its tools to the listed server, while differing ones become a conflict that
 * changes nothing. load_or_import_mcp_servers runs this only when no list was ever stored, then
 * saves the result.
 */
#include "mcp/mcp_import.h"

#include <algorithm>

#include "catalogue/tool_records.h"
#include "mcp/mcp_changes.h"
#include "mcp/mcp_entries.h"
#include "mcp/mcp_files.h"
#include "mcp/mcp_store.h"

namespace orvane {
namespace {

// Whether the tool's entries say which of streamable HTTP and SSE an address is, rather than leaving it
// to the tool to find out.
bool tells_remote_kinds(const McpPlace& place) {
  // False only when both remote kinds are supported and written alike, with the same type value
  // and the same address key; then an entry cannot show its kind.
  return place.http_type != place.sse_type || place.http_url_key != place.url_key || !place.sse || !place.http;
}

struct Found {
  McpServer server;  // its tools: the tools it was found in
  // Whether the entry's place shows the remote kind, so its transport was read rather than
  // assumed.
  bool told_kind = false;
};

void add_tool(McpServer& server, const std::string& tool_id) {
  if (std::find(server.tools.begin(), server.tools.end(), tool_id) == server.tools.end())
    server.tools.push_back(tool_id);
}

// The definitions found under one name, the same ones taken together, in the order first found.
std::vector<Found> variants_of(const std::vector<std::pair<std::string, Found>>& finds) {
  // Each tool is added once; when a matching definition from a place that tells the kind follows
  // one that does not, its transport replaces the first.
  std::vector<Found> variants;
  for (const auto& [tool_id, found] : finds) {
    auto same = std::find_if(variants.begin(), variants.end(),
                             [&](const Found& v) { return same_definition(v.server, found.server); });
    if (same == variants.end()) {
      variants.push_back(found);
      variants.back().server.tools = {tool_id};
      continue;
    }
    add_tool(same->server, tool_id);
    if (found.told_kind && !same->told_kind) {
      same->server.transport = found.server.transport;
      same->told_kind = true;
    }
  }
  return variants;
}

// Reorders the ids as mcp_tool_records lists them, dropping any id not among them.
void sort_tools(McpServer& server) {
  std::vector<std::string> sorted;
  for (const ToolRecord* record : mcp_tool_records())
    if (std::find(server.tools.begin(), server.tools.end(), record->id) != server.tools.end())
      sorted.emplace_back(record->id);
  server.tools = std::move(sorted);
}

}  // namespace

McpImportResult import_mcp_servers(std::vector<McpServer>& list) {
  McpImportResult result;
  // Keeps names in first-met order, which the map's sorted keys would lose.
  std::vector<std::string> names;
  std::map<std::string, std::vector<std::pair<std::string, Found>>> finds;
  for (const ToolRecord* record : mcp_tool_records()) {
    auto entries = read_mcp_entries(*record->mcp);
    if (!entries) {
      // Reported, and that tool is skipped; other tools still import.
      result.problems.push_back(std::string(record->name) + "：" + entries.error());
      continue;
    }
    for (const auto& [name, entry] : *entries) {
      auto server = server_from_entry(*record->mcp, name, entry);
      if (!server) continue;  // neither a command nor an address: nothing Orvane could run or reach
      // Only what Orvane's own list can hold: a name it accepts, a definition it can check.
      if (auto usable = server_from_json(server_json(*server)); !usable) {
        result.problems.push_back(std::string(record->name) + " 的 MCP 服务 " + name + " 未导入：" + usable.error());
        continue;
      }
      if (!finds.contains(name)) names.push_back(name);
      finds[name].emplace_back(std::string(record->id), Found{*server, tells_remote_kinds(*record->mcp)});
    }
  }
  for (const std::string& name : names) {
    std::vector<Found> variants = variants_of(finds[name]);
    auto listed = std::find_if(list.begin(), list.end(), [&](const McpServer& s) { return s.name == name; });
    if (listed != list.end()) {
      // The listed server is the first variant, so a conflict is recorded only when some found
      // definition differs from it.
      McpImportConflict conflict{name, {{*listed, true}}};
      bool grew = false;
      for (const Found& variant : variants) {
        if (!same_definition(variant.server, *listed)) {
          conflict.variants.push_back({variant.server, false});
          continue;
        }
        for (const std::string& tool_id : variant.server.tools) {
          // A name counts as merged only when a tool new to the listed server was added.
          grew = grew || std::find(listed->tools.begin(), listed->tools.end(), tool_id) == listed->tools.end();
          add_tool(*listed, tool_id);
        }
      }
      sort_tools(*listed);
      if (grew) result.merged.push_back(name);
      if (conflict.variants.size() > 1) result.conflicts.push_back(std::move(conflict));
    } else if (variants.size() == 1) {
      McpServer server = variants.front().server;
      sort_tools(server);
      list.push_back(std::move(server));
      result.added.push_back(name);
    } else {
      McpImportConflict conflict{name, {}};
      for (Found& variant : variants) {
        sort_tools(variant.server);
        conflict.variants.push_back({variant.server, false});
      }
      result.conflicts.push_back(std::move(conflict));
    }
  }
  return result;
}

Json import_result_json(const McpImportResult& result) {
  Json conflicts = Json::array();
  for (const McpImportConflict& conflict : result.conflicts) {
    Json variants = Json::array();
    for (const McpImportVariant& variant : conflict.variants) {
      Json shown = shown_server_json(variant.server);
      shown["text"] = definition_text(variant.server);
      shown["listed"] = variant.listed;
      variants.push_back(std::move(shown));
    }
    conflicts.push_back(Json{{"name", conflict.name}, {"variants", variants}});
  }
  return Json{{"added", result.added}, {"merged", result.merged}, {"conflicts", conflicts}, {"problems", result.problems}};
}

std::expected<std::vector<McpServer>, std::string> load_or_import_mcp_servers(
    std::optional<McpImportResult>* imported) {
  auto stored = load_mcp_servers();
  if (!stored) return std::unexpected(stored.error());
  // A list saved before is returned as stored, without importing.
  if (*stored) return std::move(**stored);
  std::vector<McpServer> list;
  McpImportResult result = import_mcp_servers(list);
  if (auto saved = save_mcp_servers(list); !saved) return std::unexpected(saved.error());
  if (imported) *imported = std::move(result);
  return list;
}

}  // namespace orvane
