/*
 * Reads and writes Orvane's server list, "mcp-servers.json" in the private data folder. Loading
 * tells apart a missing file (nullopt), an unreadable one (an OS error) and one that is malformed
 * or holds any invalid server, which fails the whole load and leaves the file untouched. Saving
 * writes each server through server_json under "servers", readable by the owner only. Loading
 * reads them back through server_from_json with no earlier server, so a stored null env value is
 * rejected.
 */
#include "mcp/mcp_store.h"

#include "catalogue/probe.h"
#include "platform/private_dir.h"
#include "platform/process.h"
#include "profiles/file_helpers.h"

namespace orvane {
namespace {

// In the data folder, made private for a write; read only from a private one.
std::expected<std::filesystem::path, std::string> store_path(bool create) {
  auto data = platform::private_app_data_dir(create);
  if (!data) return std::unexpected(data.error());
  return *data / "mcp-servers.json";
}

std::string unusable_store(const std::filesystem::path& path) {
  return "MCP 服务列表 " + lossy_utf8(path.string()) + " 已损坏，请修复或删除后重试";
}

}  // namespace

std::expected<std::optional<std::vector<McpServer>>, std::string> load_mcp_servers() {
  // false: the folder is not created just to read.
  auto path = store_path(false);
  if (!path) return std::unexpected(path.error());
  auto file = read_regular_file(*path);
  if (!file) return platform::os_failure("无法读取 MCP 服务列表：", file.error());
  // No file yet gives nullopt, not an error.
  if (!*file) return std::nullopt;
  std::optional<Json> document = parse_json((*file)->bytes);
  if (!document || !document->is_object() || !document->contains("servers") || !(*document)["servers"].is_array())
    return std::unexpected(unusable_store(*path));
  std::vector<McpServer> servers;
  for (const Json& item : (*document)["servers"]) {
    auto server = server_from_json(item);
    // One bad entry rejects the whole list and names the entry's fault.
    if (!server) return std::unexpected(unusable_store(*path) + "（" + server.error() + "）");
    servers.push_back(std::move(*server));
  }
  return servers;
}

std::expected<void, std::string> save_mcp_servers(const std::vector<McpServer>& servers) {
  auto path = store_path(true);
  if (!path) return std::unexpected(path.error());
  Json list = Json::array();
  for (const McpServer& server : servers) list.push_back(server_json(server));
  return write_json_file(*path, Json{{"servers", list}}, FileAccess::owner_only);
}

}  // namespace orvane
