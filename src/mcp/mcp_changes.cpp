/*
 * Keeps Orvane's stored list of MCP servers and the MCP files of the tools in step. Each public
 * call loads the list (importing it when needed), checks names and the tools a server is for,
 * writes or removes the server's entry in each tool's file through the config history, and then
 * saves the list. A server's tools in the list are the files Orvane wrote its entry into;
 * write_server and erase_server use that to decide whether an entry of that name is Orvane's to
 * replace or remove. When editing or removing fails part way, the list is still saved with the
 * tools already changed, so it keeps matching the files.
 */
#include "mcp/mcp_changes.h"

#include <algorithm>

#include "catalogue/tool_records.h"
#include "history/config_history.h"
#include "mcp/mcp_entries.h"
#include "mcp/mcp_files.h"
#include "mcp/mcp_import.h"
#include "mcp/mcp_store.h"

namespace orvane {
namespace {

using Failure = std::unexpected<std::string>;
using Servers = std::vector<McpServer>;

// Linear search by exact name; end() when no server has it.
Servers::iterator find_server(Servers& list, std::string_view name) {
  return std::find_if(list.begin(), list.end(), [&](const McpServer& s) { return s.name == name; });
}

bool is_on(const McpServer& server, std::string_view tool_id) {
  return std::find(server.tools.begin(), server.tools.end(), tool_id) != server.tools.end();
}

std::expected<const ToolRecord*, std::string> mcp_record(std::string_view tool_id) {
  const ToolRecord* record = find_record(tool_id);
  if (!record) return Failure("不支持的工具");
  if (!record->mcp) return Failure(std::string(record->name) + " 不支持由 Orvane 管理 MCP 服务");
  return record;
}

// The tool's MCP place must accept the server's transport; the failure text names both the tool
// and the transport.
std::expected<void, std::string> check_takes(const ToolRecord& record, const McpServer& server) {
  if (place_takes(*record.mcp, server.transport)) return {};
  return Failure(std::string(record.name) + " 不支持" + std::string(transport_label(server.transport)) + "的 MCP 服务");
}

// The tools of `definition` checked (known, keeping MCP servers, taking its kind) and put in catalogue order.
std::expected<std::vector<std::string>, std::string> checked_tools(const McpServer& definition) {
  for (const std::string& tool_id : definition.tools) {
    auto record = mcp_record(tool_id);
    if (!record) return Failure(record.error());
    if (auto takes = check_takes(**record, definition); !takes) return Failure(takes.error());
  }
  // Rebuilt from mcp_tool_records rather than copied, so the result follows catalogue order and an
  // id listed twice appears once.
  std::vector<std::string> out;
  for (const ToolRecord* record : mcp_tool_records())
    if (is_on(definition, record->id)) out.emplace_back(record->id);
  return out;
}

// Runs `change` on the tool's MCP file with the history recording it first.
std::expected<void, std::string> change_tool_file(const ToolRecord& record, const std::string& action,
                                                  const std::function<WriteResult()>& change) {
  auto path = mcp_file_path(*record.mcp);
  if (!path) return Failure(path.error());
  return with_config_history(HistoryAction{std::string(record.id), action, "", ""}, {*path}, change);
}

// Writes `server` into the tool's file as its entry, replacing `old_name`'s entry when that is ours and
// differs. An entry of that name that Orvane does not manage is left alone unless it is the same server.
std::expected<void, std::string> write_server(const ToolRecord& record, const McpServer& server,
                                              const std::string& old_name, bool managed, const std::string& action) {
  if (auto takes = check_takes(record, server); !takes) return takes;
  auto entries = read_mcp_entries(*record.mcp);
  if (!entries) return Failure(entries.error());
  // current ends up as the file's entry that the new one is built over, or null when there is
  // none.
  const Json* current = nullptr;
  if (auto found = entries->find(server.name); found != entries->end()) {
    current = &found->second;
    auto theirs = server_from_entry(*record.mcp, server.name, found->second);
    // ours: the list says Orvane wrote this tool's entry, and the name is unchanged, so the entry
    // found is its own to replace.
    const bool ours = managed && server.name == old_name;
    if (!ours && !(theirs && same_definition(*theirs, server)))
      return Failure(std::string(record.name) + " 里已有另一个名为 " + server.name +
                     " 的 MCP 服务（不是 Orvane 添加的），未做修改。可先导入它，或换个名称");
    if (!ours) return {};  // the same server is there already: it becomes ours as it is
  }
  // On a rename of a managed server, the old name's entry is the base when the file has no entry
  // of the new name yet.
  if (auto renamed = entries->find(old_name); !current && managed && renamed != entries->end()) current = &renamed->second;
  Json entry = entry_over(*record.mcp, server, current);
  // Nothing to write when the built entry equals what is there and the name is unchanged, so no
  // history entry is recorded.
  if (current && *current == entry && old_name == server.name) return {};
  return change_tool_file(record, action, [&]() -> WriteResult {
    // The old name's entry goes first, inside the same history step; if that removal fails, the
    // new entry is not written.
    if (managed && old_name != server.name)
      if (auto removed = write_mcp_entry(*record.mcp, old_name, std::nullopt); !removed) return removed;
    return write_mcp_entry(*record.mcp, server.name, entry);
  });
}

// Takes the server's entry out of the tool's file. Only an entry that still describes the server as Orvane
// wrote it goes: one changed by hand since (or another server of that name) is the user's and stays.
std::expected<void, std::string> erase_server(const ToolRecord& record, const McpServer& server,
                                              const std::string& action) {
  const std::string& name = server.name;
  auto entries = read_mcp_entries(*record.mcp);
  if (!entries) return Failure(entries.error());
  auto found = entries->find(name);
  // No entry of that name means nothing to undo: success, so the caller can drop the tool from the
  // server.
  if (found == entries->end()) return {};
  auto theirs = server_from_entry(*record.mcp, name, found->second);
  if (!theirs || !same_definition(*theirs, server))
    return Failure(std::string(record.name) + " 里名为 " + name +
                   " 的 MCP 服务与 Orvane 写入的不同（可能手动改过），未做修改。请在该工具的配置里自行处理");
  return change_tool_file(record, action,
                          [&]() -> WriteResult { return write_mcp_entry(*record.mcp, name, std::nullopt); });
}

std::expected<McpServer, std::string> saved(const Servers& list, const McpServer& server) {
  if (auto stored = save_mcp_servers(list); !stored) return Failure(stored.error());
  return server;
}

std::expected<void, std::string> check_new_name(Servers& list, const std::string& name) {
  if (find_server(list, name) != list.end()) return Failure("已有名为 " + name + " 的 MCP 服务");
  return {};
}

}  // namespace

std::vector<const ToolRecord*> mcp_tool_records() {
  std::vector<const ToolRecord*> out;
  for (const ToolRecord& record : tool_records())
    if (record.mcp) out.push_back(&record);
  return out;
}

// Adds a new server from its JSON definition, then turns it on for each tool the definition names.
std::expected<McpServer, std::string> add_mcp_server(const Json& definition) {
  auto list = load_or_import_mcp_servers();
  if (!list) return Failure(list.error());
  auto server = server_from_json(definition);
  if (!server) return Failure(server.error());
  if (auto fresh = check_new_name(*list, server->name); !fresh) return Failure(fresh.error());
  auto tools = checked_tools(*server);
  if (!tools) return Failure(tools.error());
  // Stored first with no tools: each switch_mcp_server call below reloads the list from storage,
  // writes one tool's file and adds that tool. If a switch fails, the server stays listed with
  // only the tools already switched on.
  server->tools.clear();
  list->push_back(*server);
  if (auto stored = save_mcp_servers(*list); !stored) return Failure(stored.error());
  McpServer result = *server;
  for (const std::string& tool_id : *tools) {
    auto on = switch_mcp_server(server->name, tool_id, true);
    if (!on) return Failure(on.error());
    // result is the server as the last switch saved it; with no tools it is the server as first
    // added.
    result = *on;
  }
  return result;
}

std::expected<McpServer, std::string> edit_mcp_server(const std::string& name, const Json& definition) {
  auto list = load_or_import_mcp_servers();
  if (!list) return Failure(list.error());
  auto listed = find_server(*list, name);
  if (listed == list->end()) return Failure("找不到名为 " + name + " 的 MCP 服务");
  auto server = server_from_json(definition, &*listed);
  if (!server) return Failure(server.error());
  // Checked only on a rename; otherwise the server would find its own name in the list.
  if (server->name != name)
    if (auto fresh = check_new_name(*list, server->name); !fresh) return Failure(fresh.error());
  // Every tool it will be on for is checked before the first write, so none is left half changed.
  auto tools = checked_tools(*server);
  if (!tools) return Failure(tools.error());

  // before keeps the old definition and tools; current is the list's own element, replaced in
  // place and given its tools back one at a time as each file is written, so they end in catalogue
  // order.
  McpServer before = *listed;
  McpServer& current = *listed;
  current = *server;
  current.tools.clear();
  const std::vector<const ToolRecord*> records = mcp_tool_records();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string id(records[i]->id);
    const bool was_on = is_on(before, id), now_on = is_on(*server, id);
    std::expected<void, std::string> written;
    // Three cases per tool: on now means write, counting the entry as managed only if the tool was
    // on before; on only before means erase by the old definition; neither leaves written a
    // success and touches nothing.
    if (now_on)
      written = write_server(*records[i], current, name, was_on, "修改 MCP 服务 " + current.name);
    else if (was_on)
      written = erase_server(*records[i], before, "关闭 MCP 服务 " + name);
    // Example: tools A, B, C in catalogue order, all on before and after, and B's write fails. A
    // is already back in current.tools, B and C are added again as still on, and the list is saved
    // without checking that save.
    if (!written) {
      // The tools not reached keep it on in the list, so it stays theirs to switch off.
      for (std::size_t j = i; j < records.size(); ++j)
        if (is_on(before, records[j]->id)) current.tools.emplace_back(records[j]->id);
      (void)save_mcp_servers(*list);
      return Failure(written.error());
    }
    if (now_on) current.tools.push_back(id);
  }
  return saved(*list, current);
}

std::expected<void, std::string> remove_mcp_server(const std::string& name) {
  auto list = load_or_import_mcp_servers();
  if (!list) return Failure(list.error());
  auto listed = find_server(*list, name);
  if (listed == list->end()) return Failure("找不到名为 " + name + " 的 MCP 服务");
  // Each tool's entry is erased and then the tool is dropped, one at a time; a tool id the
  // catalogue no longer knows, or without MCP support, is dropped without touching any file. On
  // failure the list is saved without the tools already done, and the server stays listed.
  while (!listed->tools.empty()) {
    auto record = mcp_record(listed->tools.front());
    if (record)
      if (auto erased = erase_server(**record, *listed, "移除 MCP 服务 " + name); !erased) {
        (void)save_mcp_servers(*list);
        return Failure(erased.error());
      }
    listed->tools.erase(listed->tools.begin());
  }
  list->erase(listed);
  return save_mcp_servers(*list);
}

std::expected<McpServer, std::string> switch_mcp_server(const std::string& name, const std::string& tool_id, bool on) {
  auto list = load_or_import_mcp_servers();
  if (!list) return Failure(list.error());
  auto listed = find_server(*list, name);
  if (listed == list->end()) return Failure("找不到名为 " + name + " 的 MCP 服务");
  auto record = mcp_record(tool_id);
  if (!record) return Failure(record.error());
  // was_on decides whether an entry of this name is Orvane's to overwrite when switching on, and
  // whether there is anything to erase when switching off.
  const bool was_on = is_on(*listed, tool_id);
  if (on) {
    if (auto written = write_server(**record, *listed, name, was_on, "开启 MCP 服务 " + name); !written)
      return Failure(written.error());
    McpServer wanted = *listed;
    wanted.tools.push_back(tool_id);
    // checked_tools puts the new tool in catalogue order; if a listed tool no longer passes its
    // checks, the appended, unsorted list is kept.
    auto sorted = checked_tools(wanted);
    listed->tools = sorted ? *sorted : wanted.tools;
  } else {
    if (was_on)
      if (auto erased = erase_server(**record, *listed, "关闭 MCP 服务 " + name); !erased) return Failure(erased.error());
    // Removes every occurrence; switching off a tool that was not on just saves the list
    // unchanged.
    std::erase(listed->tools, tool_id);
  }
  return saved(*list, *listed);
}

}  // namespace orvane
