// Import from the tools' own files into Orvane's list, and the changes that must not happen: a server
// the user added by hand under the same name, a kind of server a tool cannot take.
#include <gtest/gtest.h>

#include <algorithm>

#include "mcp/mcp_changes.h"
#include "mcp/mcp_import.h"
#include "mcp/mcp_store.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ProfileHome;

class McpImportTest : public ::testing::Test {
 protected:
  ProfileHome home;
  test::ScopedEnv config_home{"XDG_CONFIG_HOME", std::nullopt};

  void SetUp() override {
    // Three tools share "files" (the same command line and environment, each in its own form) and
    // differ on "search".
    home.write(".claude.json",
               R"({"numStartups": 3, "mcpServers": {
                   "files": {"type": "stdio", "command": "npx", "args": ["-y", "files-server", "/srv"],
                             "env": {"FILES_TOKEN": "tok-1234567"}},
                   "search": {"type": "stdio", "command": "npx", "args": ["search-a"]}}})");
    home.write(".gemini/settings.json",
               R"({"mcpServers": {
                   "files": {"command": "npx", "args": ["-y", "files-server", "/srv"], "env": {"FILES_TOKEN": "tok-1234567"},
                             "trust": true},
                   "search": {"command": "npx", "args": ["search-b"]},
                   "docs": {"url": "https://docs.example.com/sse"},
                   "my.tools": {"command": "uvx", "args": ["tools"]}}})");
    home.write(".codex/config.toml",
               "model = \"o3\"\n\n[mcp_servers.files]\ncommand = \"npx\"\nargs = [\"-y\", \"files-server\", \"/srv\"]\n"
               "env = { FILES_TOKEN = \"tok-1234567\" }\n");
  }

  std::vector<McpServer> listed() {
    auto list = load_mcp_servers();
    EXPECT_TRUE(list && *list);
    return list && *list ? **list : std::vector<McpServer>{};
  }
};

const McpServer* named(const std::vector<McpServer>& list, const std::string& name) {
  auto found = std::find_if(list.begin(), list.end(), [&](const McpServer& s) { return s.name == name; });
  return found == list.end() ? nullptr : &*found;
}

// The list lives in Orvane's data folder: one that is a link elsewhere is neither read nor written.
TEST(McpStore, ADataFolderThatIsALinkIsRefusedAndLeftAsItIs) {
  ProfileHome home;
  test::TempDir elsewhere;
  const fs::path data = home.history_dir().parent_path();
  fs::create_directories(data.parent_path());
  fs::create_directory_symlink(elsewhere.path(), data);
  auto saved = save_mcp_servers({});
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().find("是符号链接"), std::string::npos) << saved.error();
  EXPECT_FALSE(load_mcp_servers());
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST_F(McpImportTest, SharedServerMergesAndDifferentOneIsAConflict) {
  const std::string claude = home.read(".claude.json"), codex = home.read(".codex/config.toml");
  std::optional<McpImportResult> result;
  ASSERT_TRUE(load_or_import_mcp_servers(&result));  // first use imports
  ASSERT_TRUE(result);
  std::vector<McpServer> list = listed();

  const McpServer* files = named(list, "files");
  ASSERT_TRUE(files);
  EXPECT_EQ(files->tools, (std::vector<std::string>{"claude", "codex", "gemini"}));
  EXPECT_EQ(files->env.at("FILES_TOKEN"), "tok-1234567");
  // Gemini writes an address without a type for SSE.
  ASSERT_TRUE(named(list, "docs"));
  EXPECT_EQ(named(list, "docs")->transport, McpTransport::sse);
  EXPECT_FALSE(named(list, "search"));

  ASSERT_EQ(result->conflicts.size(), 1u);
  const McpImportConflict& conflict = result->conflicts.front();
  EXPECT_EQ(conflict.name, "search");
  ASSERT_EQ(conflict.variants.size(), 2u);
  EXPECT_EQ(conflict.variants[0].server.tools, std::vector<std::string>{"claude"});
  EXPECT_EQ(conflict.variants[1].server.tools, std::vector<std::string>{"gemini"});
  EXPECT_EQ(result->added, (std::vector<std::string>{"files", "docs"}));  // in the order first found
  EXPECT_EQ(result->problems, std::vector<std::string>{"Gemini CLI 的 MCP 服务 my.tools 未导入：MCP 服务名称只能用英文字母、数字、- 和 _，最多 64 个字符"});

  // Importing changes no tool's file, and shows the keys masked.
  EXPECT_EQ(home.read(".claude.json"), claude);
  EXPECT_EQ(home.read(".codex/config.toml"), codex);
  EXPECT_EQ(import_result_json(*result).dump().find("tok-1234567"), std::string::npos);

  // Again: nothing new, the conflict is still shown.
  McpImportResult again = import_mcp_servers(list);
  EXPECT_TRUE(again.added.empty());
  EXPECT_TRUE(again.merged.empty());
  EXPECT_EQ(again.conflicts.size(), 1u);
}

TEST_F(McpImportTest, ServerOfTheListFoundInAnotherToolIsMergedDifferentDefinitionIsAConflict) {
  ASSERT_TRUE(load_or_import_mcp_servers());
  // The user adds "files" to Cursor by hand, the same server; and "docs" to Cursor with another address.
  home.write(".cursor/mcp.json",
             R"({"mcpServers": {"files": {"command": "npx", "args": ["-y", "files-server", "/srv"],
                                          "env": {"FILES_TOKEN": "tok-1234567"}},
                                "docs": {"url": "https://other.example.com/mcp"}}})");
  std::vector<McpServer> list = listed();
  McpImportResult result = import_mcp_servers(list);
  EXPECT_EQ(result.merged, std::vector<std::string>{"files"});
  EXPECT_EQ(named(list, "files")->tools, (std::vector<std::string>{"claude", "codex", "gemini", "cursor"}));
  ASSERT_EQ(result.conflicts.size(), 2u);  // "search" as before, and "docs"
  const McpImportConflict& docs = result.conflicts[0].name == "docs" ? result.conflicts[0] : result.conflicts[1];
  ASSERT_EQ(docs.variants.size(), 2u);
  EXPECT_TRUE(docs.variants[0].listed);
  EXPECT_EQ(docs.variants[1].server.url, "https://other.example.com/mcp");
}

TEST_F(McpImportTest, HandAddedServerOfTheSameNameIsNeverOverwritten) {
  ASSERT_TRUE(load_or_import_mcp_servers());
  const std::string claude = home.read(".claude.json");
  Json search = {{"name", "search"}, {"command", "uvx"}, {"args", {"search-c"}}};
  ASSERT_TRUE(add_mcp_server(search));
  auto on = switch_mcp_server("search", "claude", true);
  ASSERT_FALSE(on);
  EXPECT_NE(on.error().find("Claude Code 里已有另一个名为 search 的 MCP 服务"), std::string::npos) << on.error();
  EXPECT_EQ(home.read(".claude.json"), claude);
  // Removing the server of the list leaves the tool's own "search" alone.
  ASSERT_TRUE(remove_mcp_server("search"));
  EXPECT_EQ(home.read(".claude.json"), claude);
}

TEST_F(McpImportTest, KindsAToolCannotTakeAreRefusedBeforeAnyWrite) {
  ASSERT_TRUE(load_or_import_mcp_servers());
  const std::string codex = home.read(".codex/config.toml");
  Json events = {{"name", "events"}, {"transport", "sse"}, {"url", "http://127.0.0.1:9/sse"}, {"tools", {"claude", "codex"}}};
  auto added = add_mcp_server(events);
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(), "Codex CLI 不支持远程（SSE）的 MCP 服务");
  EXPECT_FALSE(named(listed(), "events"));
  EXPECT_EQ(home.read(".codex/config.toml"), codex);

  // "docs" (SSE, from Gemini) cannot be switched on for Codex either, nor edited into a form Codex
  // cannot take while it is on there.
  EXPECT_FALSE(switch_mcp_server("docs", "codex", true));
  auto edited = edit_mcp_server("files", {{"name", "files"}, {"transport", "sse"}, {"url", "http://127.0.0.1:9/sse"},
                                          {"tools", {"claude", "codex", "gemini"}}});
  ASSERT_FALSE(edited);
  EXPECT_EQ(home.read(".codex/config.toml"), codex);
}

TEST_F(McpImportTest, EditRenamesInEveryToolAndKeepsTheToolsOwnMembers) {
  ASSERT_TRUE(load_or_import_mcp_servers());
  // Values given as null keep the stored ones (the interface only ever sees them masked).
  auto edited = edit_mcp_server("files", {{"name", "files2"},
                                          {"command", "npx"},
                                          {"args", {"-y", "files-server", "/data"}},
                                          {"env", {{"FILES_TOKEN", nullptr}}},
                                          {"tools", {"claude", "codex", "gemini"}}});
  ASSERT_TRUE(edited) << edited.error();
  EXPECT_EQ(edited->env.at("FILES_TOKEN"), "tok-1234567");
  const std::string gemini = home.read(".gemini/settings.json");
  EXPECT_EQ(gemini.find("\"files\""), std::string::npos) << gemini;
  EXPECT_NE(gemini.find("\"files2\""), std::string::npos) << gemini;
  EXPECT_NE(gemini.find("\"trust\": true"), std::string::npos) << "Gemini's own member stays: " << gemini;
  const std::string codex = home.read(".codex/config.toml");
  EXPECT_NE(codex.find("[mcp_servers.files2]"), std::string::npos) << codex;
  EXPECT_EQ(codex.find("[mcp_servers.files]"), std::string::npos) << codex;
  EXPECT_NE(codex.find("/data"), std::string::npos) << codex;
  EXPECT_TRUE(codex.starts_with("model = \"o3\"\n")) << codex;
}

}  // namespace
}  // namespace orvane
