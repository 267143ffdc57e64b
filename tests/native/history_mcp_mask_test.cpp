// History diffs of the tools' MCP files: every environment value and header value of a server is masked,
// whatever its name, in every kind of file the tools keep their servers in.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/dispatch.h"
#include "catalogue/tool_records.h"
#include "history/history_store.h"
#include "mcp/mcp_changes.h"
#include "mcp/mcp_files.h"
#include "mcp/mcp_secret_values.h"
#include "mcp/mcp_server.h"
#include "mcp/mcp_store.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

// The diffs of every history entry of the tool, as one text.
std::string all_diffs(const std::string& tool_id) {
  std::string out;
  for (const HistoryEntry& entry : load_entries(tool_id)) {
    const Command& command = *find_command("config_history_diff");
    auto args = decode_args(command, Json{{"entryId", entry.id}});
    EXPECT_TRUE(args);
    auto diff = run_command(command, *args);
    EXPECT_TRUE(diff) << (diff ? "" : diff.error());
    if (diff)
      for (const auto& file : *diff) out += file["diff"].get<std::string>();
  }
  return out;
}

TEST(HistoryMcpMask, EveryEnvironmentValueAndHeaderIsMaskedInEveryFormat) {
  test::ProfileHome home;
  test::ScopedEnv config_home{"XDG_CONFIG_HOME", std::nullopt};
  // Values whose names do not look secret, as the user's own servers carry them, each with a part that
  // must not be shown.
  struct Setting {
    std::string name, value, part;
  };
  const std::vector<Setting> env = {{"DATABASE_URL", "postgres://app:hunter2pass@db.internal/x", "hunter2pass"},
                                  {"PLAIN_SETTING", "visible-value-4242", "visible-value"},
                                  {"QUOTED", "say \"hello\" there 5151", "hello"}};
  const std::vector<Setting> headers = {{"Cookie", "session=abcdef123456", "abcdef12"},
                                      {"X-Team", "team-blue-7788", "team-blue"}};
  const auto as_map = [](const std::vector<Setting>& values) {
    Json out = Json::object();
    for (const Setting& v : values) out[v.name] = v.value;
    return out;
  };
  // JSON (Claude Code; opencode's "environment" with the command as one list; Cline), TOML (Codex), YAML
  // with the headers one level down (Continue).
  for (const std::string tool : {"claude", "opencode", "cline", "codex", "continuecli"}) {
    SCOPED_TRACE(tool);
    Json stdio = {{"name", "db-" + tool}, {"command", "npx"}, {"args", {"-y", "db-server"}}, {"env", as_map(env)}, {"tools", {tool}}};
    ASSERT_TRUE(add_mcp_server(stdio));
    Json remote = {{"name", "web-" + tool}, {"transport", "http"}, {"url", "https://mcp.example.com/mcp"},
                   {"headers", as_map(headers)}, {"tools", {tool}}};
    ASSERT_TRUE(add_mcp_server(remote));
    ASSERT_TRUE(switch_mcp_server("db-" + tool, tool, false));
    const std::string diffs = all_diffs(tool);
    ASSERT_NE(diffs.find("db-server"), std::string::npos) << diffs;
    for (const auto& values : {env, headers})
      for (const Setting& v : values) {
        EXPECT_NE(diffs.find(v.name), std::string::npos) << diffs;
        EXPECT_EQ(diffs.find(v.part), std::string::npos) << v.name << "\n" << diffs;
        EXPECT_NE(diffs.find("****" + v.value.substr(v.value.size() - 4)), std::string::npos) << v.name << "\n" << diffs;
      }
  }
}

// A server the user wrote into a file their tool reads with comments: its values are found as well.
TEST(HistoryMcpMask, ValuesAreFoundInAFileWithComments) {
  test::ProfileHome home;
  auto path = mcp_file_path(*find_record("vscode")->mcp);
  ASSERT_TRUE(path);
  const std::string text =
      "{\n  // mine\n  \"servers\": {\n    \"db\": {\"command\": \"pg\", \"env\": {\"DATABASE_URL\": "
      "\"postgres://me:pw-4411@db\"},}, /* trailing comma */\n  },\n}\n";
  const std::vector<std::string> values = mcp_values_in_file(*path, text);
  EXPECT_NE(std::find(values.begin(), values.end(), "postgres://me:pw-4411@db"), values.end());
}

}  // namespace
}  // namespace orvane
