/*
 * Checks the tool catalogue's fixed order, record fields, display names, official base URLs, and
 * configuration paths resolved under HOME. Lookups take the id exactly: a capitalised id, a space
 * before or after, or an unsupported tool gives no record or an error string. HOME and APPDATA are
 * set through ScopedEnv, so the paths under test come from a temporary directory and are restored
 * afterwards. The last test covers an empty HOME, which falls back to the user database entry for
 * the current user.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "support/fixtures.h"

namespace orvane {
namespace {

using test::ScopedEnv;
using test::TempDir;

TEST(Catalogue, ToolsInOrder) {
  const char* ids[] = {
      "claude",  "codex",     "gemini",        "opencode",     "qwencode", "openclaw", "zeroclaw", "picoclaw",
      "nanobot", "hermes",    "claudedesktop", "codexdesktop", "cursor",   "vscode",   "windsurf", "trae",
      "traecn",  "codebuddy", "qoder",         "workbuddy",    "clawx",    "kimicode", "copilot",  "kilo",
      "piagent", "cline",     "continuecli",   "droid",        "qodercli", "crush",    "cursorcli"};
  auto tools = tool_descriptors();
  // The count must match too, so a tool added or removed anywhere fails here, not only one out of
  // place.
  ASSERT_EQ(tools.size(), std::size(ids));
  for (size_t i = 0; i < tools.size(); ++i) EXPECT_EQ(tools[i].id, ids[i]) << i;
}

TEST(Catalogue, RecordsCarryTheirFields) {
  auto qwen = find_tool("qwencode");
  ASSERT_TRUE(qwen);
  EXPECT_EQ(qwen->name, "Qwen Code");
  EXPECT_EQ(qwen->category, "CLI Code");
  EXPECT_EQ(qwen->default_model, "openai/gpt-5.5");
  EXPECT_EQ(qwen->command, "qwen");
  // unix_paths keep their order and their text unexpanded: "~" and "$GOPATH" stay literal in the
  // record.
  EXPECT_EQ(qwen->unix_paths.front(), "/opt/homebrew/bin/qwen");
  EXPECT_EQ(qwen->unix_paths.back(), "~/.cargo/bin/qwen");

  auto pico = find_tool("picoclaw");
  ASSERT_TRUE(pico);
  EXPECT_EQ(pico->unix_paths.back(), "$GOPATH/bin/picoclaw");

  auto desktop = find_tool("codexdesktop");
  ASSERT_TRUE(desktop);
  // The desktop app has no command and no Windows paths.
  EXPECT_TRUE(desktop->command.empty());
  EXPECT_TRUE(desktop->windows_paths.empty());
  EXPECT_EQ(find_tool("traecn")->command, "trae-cn");
  EXPECT_FALSE(find_tool("Claude"));
  EXPECT_FALSE(find_tool(" claude"));
}

TEST(Catalogue, DisplayNames) {
  // aider is not among the catalogue ids above, yet its display name is the id itself, and the
  // empty id gives an empty name.
  EXPECT_EQ(tool_display_name("aider"), "aider");
  EXPECT_EQ(tool_display_name("claude"), "Claude Code");
  EXPECT_EQ(tool_display_name("traecn"), "Trae 国内版");
  EXPECT_EQ(tool_display_name(""), "");
}

TEST(Catalogue, OfficialBaseUrls) {
  EXPECT_EQ(official_base_url("claude"), settings::anthropic_base_url);
  EXPECT_EQ(official_base_url("gemini"), settings::gemini_base_url);
  EXPECT_EQ(official_base_url("qwencode"), settings::dashscope_base_url);
  EXPECT_EQ(official_base_url("codex"), settings::openai_base_url);
  EXPECT_EQ(official_base_url("kimicode"), settings::moonshot_base_url);
  // codexdesktop shares codex's official base URL, while openclaw has none.
  EXPECT_EQ(official_base_url("codexdesktop"), official_base_url("codex"));
  EXPECT_FALSE(official_base_url("openclaw"));
  EXPECT_FALSE(official_base_url("Claude"));
  // Both URLs end in the version segment, so request paths are appended after it.
  EXPECT_TRUE(std::string_view(settings::openai_base_url).ends_with("/v1"));
  EXPECT_TRUE(std::string_view(settings::dashscope_base_url).ends_with("/compatible-mode/v1"));
}

TEST(Catalogue, ConfigPaths) {
  TempDir home;
  ScopedEnv home_env("HOME", home.path().string());
  const std::pair<const char*, const char*> cases[] = {
      {"claude", ".claude/settings.json"},
      {"gemini", ".gemini/settings.json"},
      {"qwencode", ".qwen/settings.json"},
      {"codex", ".codex/config.toml"},
      {"codexdesktop", ".codex/config.toml"},
      {"aider", ".aider.conf.yml"},
      {"opencode", ".config/opencode/opencode.json"},
      {"openclaw", ".openclaw/openclaw.json"},
      {"zeroclaw", ".zeroclaw/config.toml"},
      {"picoclaw", ".picoclaw/config.json"},
      {"nanobot", ".nanobot/config.json"},
      {"hermes", ".hermes/config.yaml"},
      {"codebuddy", ".codebuddy/models.json"},
      {"workbuddy", ".codebuddy/models.json"},
  };
  // Paths are HOME joined with the relative path. codexdesktop shares codex's file and workbuddy
  // shares codebuddy's.
  for (auto [id, relative] : cases) {
    auto path = config_path(id);
    ASSERT_TRUE(path) << id;
    EXPECT_EQ(*path, home.path() / relative) << id;
  }
  // Tools in the catalogue without a known configuration file, such as cursor and clawx, give the
  // same error as unknown ids.
  for (const char* id : {"Claude", "cursor", "clawx", "", "claude "}) {
    auto path = config_path(id);
    ASSERT_FALSE(path) << id;
    EXPECT_EQ(path.error(), "不支持的工具") << id;
  }
}

TEST(Catalogue, ClaudeDesktopNeedsAppdata) {
  TempDir home;
  ScopedEnv home_env("HOME", home.path().string());
  // An unset, empty or relative APPDATA all give the same error, for the path and for the library
  // folder alike.
  for (const std::optional<std::string>& missing : {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("rel")}) {
    ScopedEnv appdata("APPDATA", missing);
    auto path = config_path("claudedesktop");
    ASSERT_FALSE(path) << path->string();
    EXPECT_EQ(path.error(), "找不到 APPDATA 目录");
    EXPECT_EQ(claude_desktop_library_dir().error(), "找不到 APPDATA 目录");
  }
  ScopedEnv appdata("APPDATA", "/data/roaming");
  // An absolute APPDATA is joined with the fixed relative path.
  EXPECT_EQ(*config_path("claudedesktop"), "/data/roaming/Claude-3p/configLibrary/orvane-relay.json");
}

TEST(Catalogue, HomeFallsBackToUserDatabase) {
  {
    ScopedEnv home("HOME", "/some/home");
    EXPECT_EQ(*home_dir(), "/some/home");
  }
  ScopedEnv home("HOME", "");
  // An empty HOME falls back to the home folder in the user database entry for the current uid.
  const passwd* entry = getpwuid(getuid());
  ASSERT_TRUE(entry && entry->pw_dir && *entry->pw_dir) << "the test user has no home in the user database";
  auto dir = home_dir();
  ASSERT_TRUE(dir);
  EXPECT_EQ(*dir, entry->pw_dir);
}

}  // namespace
}  // namespace orvane
