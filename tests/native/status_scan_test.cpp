/*
 * Checks the per-tool status that scan_tools builds, in a fake HOME whose PATH holds only the
 * shell scripts a test installs. Each test first lays down executables and configuration files,
 * then scans and picks one ToolStatus out by id. The installed scripts also serve as version
 * probes, so what they print becomes the reported version. APPDATA is unset unless a test sets it.
 * The last test pins the JSON form of a whole scan: member order, the tool count and fixed
 * positions.
 */
#include <gtest/gtest.h>

#include "app/settings.h"
#include "catalogue/status_scan.h"
#include "support/fixtures.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::write_fake_executable;
using test::write_file;

// FakeHome is built first and APPDATA is unset after it; members are destroyed in reverse order,
// so the old APPDATA comes back before HOME and PATH do.
struct StatusScanTest : ::testing::Test, test::FakeHome {
  ScopedEnv appdata_env{"APPDATA", std::nullopt};

  // The default script prints a version line, so an installed tool always answers its probe unless
  // a test gives it another script.
  void install(const std::string& command, const std::string& script = "echo 1.0.0\n") {
    write_fake_executable(bin.path(), command, script);
  }
  // A linear search by id that returns a copy. A missing id throws, which fails the test, instead
  // of giving back an empty status.
  static ToolStatus tool(const RuntimeState& state, std::string_view id) {
    for (const ToolStatus& status : state.tools)
      if (status.id == id) return status;
    throw std::runtime_error("no status for " + std::string(id));
  }
};

TEST_F(StatusScanTest, ClaudeOfficialWithModel) {
  // The probe's whole output line, parenthesised part included, becomes the version.
  install("claude", "echo '2.1.3 (Claude Code)'\n");
  write_file(
      home.path() / ".claude/settings.json",
      R"({"env":{"ANTHROPIC_BASE_URL":"https://api.anthropic.com","ANTHROPIC_MODEL":"claude-opus-4-1"}})");
  ToolStatus s = tool(scan_tools(), "claude");
  EXPECT_TRUE(s.installed);
  EXPECT_EQ(s.installed_path, (bin.path() / "claude").string());
  EXPECT_TRUE(s.configured);
  // A base URL of the official endpoint gives the official status text and sets has_official.
  EXPECT_EQ(s.status_text, "已接入官方");
  EXPECT_EQ(s.current_model, "claude-opus-4-1");
  EXPECT_EQ(s.version, "2.1.3 (Claude Code)");
  EXPECT_TRUE(s.has_official);
}

TEST_F(StatusScanTest, ClaudeInstalledWithoutSettings) {
  install("claude");
  // With no settings file, the scan still reports the path the file would have and falls back to a
  // default model name.
  ToolStatus s = tool(scan_tools(), "claude");
  EXPECT_FALSE(s.configured);
  EXPECT_EQ(s.status_text, "已安装，未启用");
  EXPECT_EQ(s.current_model, "anthropic/claude-sonnet-4.6");
  EXPECT_EQ(s.config_path, (home.path() / ".claude/settings.json").string());
}

TEST_F(StatusScanTest, ConfiguredButNotInstalled) {
  // The file names the relay, yet with nothing installed the status stays not configured.
  write_file(home.path() / ".claude/settings.json",
             std::string(R"({"env":{"ANTHROPIC_BASE_URL":")") + settings::relay_base_url + "\"}}");
  ToolStatus s = tool(scan_tools(), "claude");
  EXPECT_FALSE(s.installed);
  EXPECT_EQ(s.installed_path, std::nullopt);
  EXPECT_FALSE(s.configured);  // a tool that is not here is never counted as connected
  EXPECT_EQ(s.status_text, "未安装");
  EXPECT_EQ(s.version, std::nullopt);
}

TEST_F(StatusScanTest, RelayInACommentStillCounts) {
  install("codex");
  // The relay URL appears only in a TOML comment line, and the status is still the relay one. The
  // relay is found in the text, not only under a parsed key.
  write_file(home.path() / ".codex/config.toml",
             std::string("# moved away from ") + settings::relay_base_url + "\nmodel = \"gpt-5.5\"\n");
  auto state = scan_tools();
  EXPECT_EQ(tool(state, "codex").status_text, "已接入澄岚中转");
  EXPECT_EQ(tool(state, "codex").current_model, "gpt-5.5");
  // The desktop app shares the file but is never installed.
  ToolStatus desktop = tool(state, "codexdesktop");
  EXPECT_FALSE(desktop.installed);
  EXPECT_EQ(desktop.status_text, "未安装");
  EXPECT_FALSE(desktop.configured);
  EXPECT_EQ(desktop.current_model, "gpt-5.5");
  EXPECT_EQ(desktop.config_path, tool(state, "codex").config_path);
}

// A file that does not parse is its own state, with the parser's line, whatever route it names.
TEST_F(StatusScanTest, AConfigurationThatDoesNotParseSaysWhereAndIsNotConnected) {
  install("gemini");
  install("codex");
  install("hermes");
  struct Case {
    std::string id, file, text, error;
  };
  const std::vector<Case> cases = {
      {"gemini", ".gemini/settings.json",
       std::string("{\n  \"baseUrl\": \"") + settings::relay_base_url + "\",\n  \"model\": {\"name\": \"gemini-x\"\n",
       "第 4 行"},
      {"codex", ".codex/config.toml", "model = \"gpt-5.5\"\nmodel_provider = \n", "第 2 行"},
      {"hermes", ".hermes/config.yaml", "model:\n  default: [unclosed\n", "第 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    write_file(home.path() / c.file, c.text);
    ToolStatus s = tool(scan_tools(), c.id);
    EXPECT_EQ(s.status_text, "配置文件有误");
    EXPECT_FALSE(s.configured);
    EXPECT_TRUE(s.config_error.starts_with(c.error)) << s.config_error;
    // The error text must be longer than the expected line prefix, so a line number with no reason
    // fails.
    EXPECT_GT(s.config_error.size(), c.error.size()) << "the parser's reason follows the line";
  }
  // Blanks only are no configuration, not a broken one.
  write_file(home.path() / ".gemini/settings.json", "\n  \n");
  ToolStatus blank = tool(scan_tools(), "gemini");
  EXPECT_EQ(blank.status_text, "已安装，未启用");
  EXPECT_EQ(blank.config_error, "");
}

// If the script were run it would create HOME/ran. The check below shows this entry is never
// executed to probe a version.
TEST_F(StatusScanTest, EditorHasNoConfigurationAndNoVersion) {
  install("cursor", "echo should-not-run > \"$HOME/ran\"\n");
  ToolStatus s = tool(scan_tools(), "cursor");
  EXPECT_EQ(s.status_text, "已安装");
  EXPECT_TRUE(s.no_model_config);
  EXPECT_EQ(s.config_path, "");
  EXPECT_EQ(s.current_model, "");
  EXPECT_EQ(s.version, std::nullopt);
  EXPECT_FALSE(fs::exists(home.path() / "ran"));
}

TEST_F(StatusScanTest, GeminiModelAsStringOrObject) {
  install("gemini");
  fs::path settings = home.path() / ".gemini/settings.json";
  write_file(settings,
             R"({"model":{"name":"gemini-3-pro"},"baseUrl":"https://generativelanguage.googleapis.com"})");
  // Each scan reads the file again, so rewriting it between calls changes the answer.
  EXPECT_EQ(tool(scan_tools(), "gemini").current_model, "gemini-3-pro");
  EXPECT_EQ(tool(scan_tools(), "gemini").status_text, "已接入官方");
  write_file(settings, R"({"model":"gemini-2.5-flash"})");
  EXPECT_EQ(tool(scan_tools(), "gemini").current_model, "gemini-2.5-flash");
  // A model object with no name falls back to the default model, the same as a missing model.
  write_file(settings, R"({"model":{"maxSessionTurns":5}})");
  EXPECT_EQ(tool(scan_tools(), "gemini").current_model, "google/gemini-3.5-flash");
}

TEST_F(StatusScanTest, ClaudeDesktopWithoutAppdata) {
  // Installation is found from an app bundle folder under HOME's Applications. Without APPDATA
  // there is no configuration path.
  fs::create_directories(home.path() / "Applications/Claude.app");
  ToolStatus s = tool(scan_tools(), "claudedesktop");
  EXPECT_TRUE(s.installed);
  EXPECT_EQ(s.config_path, "");
  EXPECT_FALSE(s.configured);
  EXPECT_EQ(s.current_model, "claude-sonnet-4-6");
  EXPECT_EQ(s.status_text, "已安装，未启用");
}

TEST_F(StatusScanTest, ClaudeDesktopWithAppdata) {
  // This local ScopedEnv replaces the fixture's unset value and is destroyed first, so the unset
  // value comes back before the fixture restores the original.
  ScopedEnv appdata("APPDATA", (home.path() / "appdata").string());
  fs::create_directories(home.path() / "Applications/Claude.app");
  write_file(home.path() / "appdata/Claude-3p/configLibrary/orvane-relay.json",
             std::string(R"({"inferenceGatewayBaseUrl":")") + settings::relay_base_url +
                 R"(","inferenceModels":["claude-opus-4-1"]})");
  ToolStatus s = tool(scan_tools(), "claudedesktop");
  EXPECT_TRUE(s.configured);
  EXPECT_EQ(s.current_model, "claude-opus-4-1");
  EXPECT_EQ(s.config_path, (home.path() / "appdata/Claude-3p/configLibrary/orvane-relay.json").string());
}

TEST_F(StatusScanTest, VersionOutputs) {
  install("codex", "echo 'codex-cli 0.41.0' >&2\n");             // stderr only, line break trimmed
  install("gemini", "printf '  0.9.0\\nnightly\\n'\n");          // several lines stay whole
  install("opencode", "exit 0\n");                               // nothing
  // This script prints only when its first argument is "version", so the scan must pass that
  // argument to this tool.
  install("openclaw", "[ \"$1\" = version ] && echo 2026.1\n");  // its own argument
  // The command name differs from the id it is reported under below.
  install("qwen", "printf 'bad \\377 byte'\n");                  // invalid UTF-8 replaced
  auto state = scan_tools();
  EXPECT_EQ(tool(state, "codex").version, "codex-cli 0.41.0");
  EXPECT_EQ(tool(state, "gemini").version, "0.9.0\nnightly");
  EXPECT_EQ(tool(state, "opencode").version, std::nullopt);
  EXPECT_EQ(tool(state, "openclaw").version, "2026.1");
  EXPECT_EQ(tool(state, "qwencode").version, "bad \xEF\xBF\xBD byte");
}

TEST_F(StatusScanTest, HungVersionProbeGivesNoVersion) {
  // exec makes the hanging sleep the probed process itself rather than a child of the shell.
  install("zeroclaw", "exec /bin/sleep 30\n");
  ToolStatus s = tool(scan_tools(), "zeroclaw");
  EXPECT_TRUE(s.installed);
  EXPECT_EQ(s.version, std::nullopt);
}

TEST_F(StatusScanTest, DesktopAppsAreNeverProbed) {
  // Only app bundle folders exist, with no executables, so any version would have to come from
  // probing the app.
  fs::create_directories(home.path() / "Applications/WorkBuddy.app");
  fs::create_directories(home.path() / "Applications/ClawX.app");
  auto state = scan_tools();
  EXPECT_EQ(tool(state, "workbuddy").version, std::nullopt);
  EXPECT_EQ(tool(state, "workbuddy").status_text, "已安装，未启用");
  EXPECT_EQ(tool(state, "clawx").status_text, "已安装，未启用");
  EXPECT_EQ(tool(state, "clawx").config_path, "");
}

TEST_F(StatusScanTest, JsonMembersInOrder) {
  Value json = to_json(scan_tools());
  std::vector<std::string> keys;
  for (auto& [key, value] : json.items()) keys.push_back(key);
  // The top-level members come in this order.
  EXPECT_EQ(keys, (std::vector<std::string>{"relayBaseUrl", "tools"}));
  EXPECT_EQ(json["relayBaseUrl"], settings::relay_base_url);
  // Positions 0, 20 and 30 fix the catalogue's first, a middle and the last entry of the 31.
  ASSERT_EQ(json["tools"].size(), 31u);
  EXPECT_EQ(json["tools"][0]["id"], "claude");
  EXPECT_EQ(json["tools"][20]["id"], "clawx");
  EXPECT_EQ(json["tools"][30]["id"], "cursorcli");
  const std::vector<std::string> members = {
      "id",          "name",       "category",     "installed",         "installedPath",
      "configPath",  "version",    "currentModel", "configured",        "noModelConfig",
      "hasOfficial", "statusText", "chosenPath",   "chosenPathMissing", "configError"};
  // Every tool has exactly these fifteen members in this order, whether or not it is installed.
  for (const Value& status : json["tools"]) {
    std::vector<std::string> got;
    for (auto& [key, value] : status.items()) got.push_back(key);
    EXPECT_EQ(got, members);
  }
  // Optional fields that are absent serialise as JSON null, not as empty strings.
  EXPECT_TRUE(json["tools"][0]["installedPath"].is_null());
  EXPECT_TRUE(json["tools"][0]["version"].is_null());
}

}  // namespace
}  // namespace orvane
