/*
 * Tests apply_tool_profile through ProfileHome, which gives each case a fresh, empty home folder,
 * runs the apply there and returns either "ok" or the error text. Input checks run in a fixed
 * order: key, then model, then route, then tool. Any rejected input leaves the home empty. The
 * later tests cover how the route is matched, trimming of key and model, the exact set of files
 * each writer leaves, the file and folder modes around files that hold the key, and the command's
 * entry in the dispatch table.
 */
#include <gtest/gtest.h>

#include "app/dispatch.h"
#include "app/settings.h"
#include "formats/json_pretty.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ProfileHome;
using test::relay_url;

// Each row expects the text of the first check that fails, so rows with several faults fix the
// order. For example, "cursor" with route "official" reports that the tool has no official
// interface, not that the tool is unsupported, so the route check runs before the tool check.
TEST(ApplyToolProfile, ChecksComeInOrder) {
  struct Case {
    const char* tool;
    const char* key;
    const char* model;
    // std::nullopt stands for a route that was left out; "clawx" with no route still fails on the
    // tool check.
    std::optional<std::string> route;
    const char* expected;
  };
  // Blank includes Unicode spaces (U+3000, U+2003) and tabs. Any newline, CR or control byte such
  // as \x01 in the key or model is refused, so no second line can reach a written file. Tool ids
  // are matched exactly: "Claude" and " claude" are refused.
  const Case cases[] = {
      {"nanobot", "  ", "", "relay", "密钥不能为空"},  // the key is checked first
      {"nanobot", "\u3000\t", "m", "relay", "密钥不能为空"},
      {"nanobot", "k", " \u2003 ", "relay", "模型不能为空"},
      {"nanobot", "k\nOPENAI_BASE_URL=http://evil", "m", "relay", "密钥包含非法字符"},
      {"nanobot", "k\x01", "m", "relay", "密钥包含非法字符"},
      {"nanobot", "k", "gpt\r\nX", "relay", "模型名包含非法字符"},
      {"opencode", "k", "m", "official", "该工具没有官方接口"},
      {"cursor", "k", "m", "official", "该工具没有官方接口"},
      {"no-such-tool", "k", "m", "official", "该工具没有官方接口"},
      {"cursor", "k", "m", "relay", "不支持的工具"},
      {"clawx", "k", "m", std::nullopt, "不支持的工具"},
      {"Claude", "k", "m", "relay", "不支持的工具"},
      {" claude", "k", "m", "relay", "不支持的工具"},
  };
  for (const Case& c : cases) {
    ProfileHome home;
    EXPECT_EQ(home.apply(c.tool, c.key, c.model, c.route), c.expected) << c.tool << " " << c.key;
    // An empty home shows that a rejected apply created nothing, not even a folder.
    EXPECT_TRUE(fs::is_empty(home.path())) << c.tool << ": nothing may be written";
  }
}

// Any route other than exactly "official" falls back to the relay: missing, capitalised, with a
// trailing space, or empty. This shows as relay_url() inside config.toml.
TEST(ApplyToolProfile, OnlyTheExactRouteOfficialSelectsTheVendor) {
  for (const std::optional<std::string>& route :
       std::vector<std::optional<std::string>>{"relay", std::nullopt, "Official", "official ", ""}) {
    ProfileHome home;
    ASSERT_EQ(home.apply("codex", "k", "m", route), "ok");
    EXPECT_NE(home.read(".codex/config.toml").find(relay_url()), std::string::npos) << route.value_or("<none>");
  }
  ProfileHome home;
  ASSERT_EQ(home.apply("codex", "k", "m", "official"), "ok");
  EXPECT_NE(home.read(".codex/config.toml").find(settings::openai_base_url), std::string::npos);
}

TEST(ApplyToolProfile, KeyAndModelAreTrimmedBeforeTheyAreWritten) {
  ProfileHome home;
  ASSERT_EQ(home.apply("nanobot", " \tsk-1 \u3000", " gpt-5.5 "), "ok");
  Json config = Json::parse(home.read(".nanobot/config.json"));
  EXPECT_EQ(config["providers"]["ov"]["apiKey"], "sk-1");
  EXPECT_EQ(config["agents"]["defaults"]["model"], "gpt-5.5");
}

// Counts every regular file under the home, so a writer that leaves an extra file, such as a
// backup, fails the test. The first file in each list is the one expected to contain the key. Some
// pairs of tool ids share the same files.
TEST(ApplyToolProfile, EveryWriterOfTheDispatchTableWritesItsFiles) {
  struct Case {
    const char* tool;
    std::vector<const char*> files;
  };
  const Case cases[] = {
      {"claude", {".claude/settings.json", ".claude.json"}},
      {"claudedesktop", {"AppData/Claude-3p/configLibrary/orvane-relay.json", "AppData/Claude-3p/configLibrary/_meta.json"}},
      {"codex", {".codex/auth.json", ".codex/config.toml"}},
      {"codexdesktop", {".codex/auth.json", ".codex/config.toml"}},
      {"gemini", {".gemini/.env", ".gemini/settings.json"}},
      {"qwencode", {".qwen/.env", ".qwen/settings.json"}},
      {"aider", {".aider.conf.yml"}},
      {"openclaw", {".openclaw/openclaw.json"}},
      {"zeroclaw", {".zeroclaw/config.toml"}},
      {"picoclaw", {".picoclaw/config.json"}},
      {"nanobot", {".nanobot/config.json"}},
      {"opencode", {".config/opencode/opencode.json"}},
      {"codebuddy", {".codebuddy/models.json"}},
      {"workbuddy", {".codebuddy/models.json"}},
  };
  for (const Case& c : cases) {
    ProfileHome home;
    ASSERT_EQ(home.apply(c.tool, "sk-test", "model-x"), "ok") << c.tool;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(home.path())) files += entry.is_regular_file();
    EXPECT_EQ(files, c.files.size()) << c.tool;
    for (const char* file : c.files) EXPECT_TRUE(fs::exists(home / file)) << c.tool << " " << file;
    EXPECT_NE(home.read(c.files.front()).find("sk-test"), std::string::npos) << c.tool;
  }
}

// Key files end with mode 0600 whether they already existed at 0644 or were new. Files without the
// key keep the 0644 they already had. For qwencode both files hold the key.
TEST(ApplyToolProfile, FilesHoldingTheKeyEndOwnerOnlyAndTheirNewFoldersToo) {
  struct Case {
    const char* tool;
    std::vector<const char*> key_files;
    std::vector<const char*> other_files;
  };
  const Case cases[] = {
      {"claude", {".claude/settings.json"}, {".claude.json"}},
      {"claudedesktop", {"AppData/Claude-3p/configLibrary/orvane-relay.json"}, {"AppData/Claude-3p/configLibrary/_meta.json"}},
      {"codex", {".codex/auth.json"}, {".codex/config.toml"}},
      {"gemini", {".gemini/.env"}, {".gemini/settings.json"}},
      {"qwencode", {".qwen/.env", ".qwen/settings.json"}, {}},
      {"aider", {".aider.conf.yml"}, {}},
      {"openclaw", {".openclaw/openclaw.json"}, {}},
      {"zeroclaw", {".zeroclaw/config.toml"}, {}},
      {"picoclaw", {".picoclaw/config.json"}, {}},
      {"nanobot", {".nanobot/config.json"}, {}},
      {"opencode", {".config/opencode/opencode.json"}, {}},
      {"codebuddy", {".codebuddy/models.json"}, {}},
  };
  for (const Case& c : cases) {
    {  // existing files readable by everyone, in existing folders
      ProfileHome home;
      for (const auto& files : {c.key_files, c.other_files}) {
        for (const char* file : files) {
          home.write(file, "");
          ::chmod((home / file).c_str(), 0644);
        }
      }
      ASSERT_EQ(home.apply(c.tool, "sk-test", "model-x"), "ok") << c.tool;
      for (const char* file : c.key_files) EXPECT_EQ(test::mode_of(home / file), 0600u) << c.tool << " " << file;
      for (const char* file : c.other_files) EXPECT_EQ(test::mode_of(home / file), 0644u) << c.tool << " " << file;
    }
    {  // nothing there yet: every folder made for a key file is the owner's alone
      ProfileHome home;
      ASSERT_EQ(home.apply(c.tool, "sk-test", "model-x"), "ok") << c.tool;
      for (const char* file : c.key_files) {
        EXPECT_EQ(test::mode_of(home / file), 0600u) << c.tool << " " << file;
        // Walks each parent up to, but not including, the home. For
        // ".config/opencode/opencode.json" both .config/opencode and .config must be 0700.
        for (fs::path dir = (home / file).parent_path(); dir != home.path(); dir = dir.parent_path())
          EXPECT_EQ(test::mode_of(dir), 0700u) << c.tool << " " << dir;
      }
    }
  }
}

// The command is looked up by name and runs at once. Success answers Value(true), and a failed
// check comes back as error() with the same text apply returns.
TEST(ApplyToolProfile, IsACommandOfTheTableAnsweringTrue) {
  ProfileHome home;
  const Command* command = find_command("apply_tool_profile");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->runs, Runs::now);
  // A JSON null route decodes like the omitted route in the second call.
  auto args = decode_args(*command, Json::parse(R"({"toolId":"codex","key":"k","model":"gpt-5.5","route":null})"));
  ASSERT_TRUE(args);
  auto answer = run_command(*command, *args);
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, Value(true));
  args = decode_args(*command, Json::parse(R"({"toolId":"codex","key":" ","model":"gpt-5.5"})"));
  ASSERT_TRUE(args);
  EXPECT_EQ(run_command(*command, *args).error(), "密钥不能为空");
}

}  // namespace
}  // namespace orvane
