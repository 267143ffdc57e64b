// Undoing changes: every writer's files come back byte for byte, a file changed since is not
// overwritten silently, and a change cut short leaves a harmless entry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "diagnosis/env_repair.h"
#include "diagnosis/repair.h"
#include "history/history_commands.h"
#include "history/config_history.h"
#include "history/history_store.h"
#include "history/restore_config.h"
#include "profiles/apply_profile.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

using test::ProfileHome;

struct UserFile {
  const char* relative;
  const char* text;
  unsigned mode;
};

struct ToolCase {
  const char* tool;
  bool official;
  std::vector<UserFile> files;  // what a user already has
};

// Real-looking files as users keep them: their own order, comments, other providers and settings.
const std::vector<ToolCase>& tool_cases() {
  static const std::vector<ToolCase> cases = {
      {"claude",
       true,
       {{".claude/settings.json",
         "{\n    \"statusLine\": {\"type\": \"command\", \"command\": \"~/.claude/statusline.sh\"},\n"
         "    \"enabledPlugins\": {\"review@market\": true},\n    \"permissions\": {\"allow\": [\"Bash(npm "
         "run *)\"]}\n}\n",
         0644},
        {".claude.json", "{\"numStartups\": 41, \"hasCompletedOnboarding\": false, \"theme\": \"dark\"}",
         0600}}},
      {"claudedesktop",
       false,
       {{"AppData/Claude-3p/configLibrary/_meta.json",
         "{\"appliedId\": \"work\", \"entries\": [{\"id\": \"work\", \"name\": \"公司网关\"}]}\n", 0644}}},
      {"codex",
       true,
       {{".codex/config.toml",
         "# my codex\nmodel = \"o3\"\nmodel_provider = \"azure\"\n\n[model_providers.azure]\nname = "
         "\"Azure\"\n"
         "base_url = \"https://corp.openai.azure.com/v1\"\n\n[projects.\"/home/me/src\"]\ntrust_level = "
         "\"trusted\"\n",
         0644},
        {".codex/auth.json", "{\n  \"OPENAI_API_KEY\": \"sk-user-0000\",\n  \"tokens\": null\n}\n", 0600}}},
      {"codexdesktop",
       true,
       {{".codex/config.toml", "model = \"gpt-5.4\"\napproval_policy = \"on-request\"\n", 0640}}},
      {"gemini",
       true,
       {{".gemini/.env", "# keys\nGEMINI_API_KEY=AIza-old\nexport HTTPS_PROXY=http://127.0.0.1:7890\n", 0600},
        {".gemini/settings.json", "{\"theme\": \"Dracula\", \"model\": \"gemini-2.5-pro\"}", 0644}}},
      {"qwencode", true, {{".qwen/settings.json", "{\"ui\": {\"theme\": \"GitHub\"}}\n", 0644}}},
      {"aider",
       false,
       {{".aider.conf.yml", "# aider\nmodel: gpt-4o\ndark-mode: true\nauto-commits: false\n", 0644}}},
      {"openclaw",
       false,
       {{".openclaw/openclaw.json",
         "{\"models\": {\"providers\": {\"local\": {\"baseUrl\": \"http://127.0.0.1:11434/v1\"}}},"
         " \"agents\": {\"defaults\": {\"model\": {\"primary\": \"local/qwen3\", \"fallbacks\": "
         "[\"local/llama\"]}}}}",
         0600}}},
      {"zeroclaw",
       false,
       {{".zeroclaw/config.toml",
         "default_model = \"other\"\n\n[providers.models.other]\nkind = \"ollama\"\n", 0644}}},
      {"picoclaw",
       false,
       {{".picoclaw/config.json",
         "{\"agents\": {\"defaults\": {\"workspace\": \"~/pico\"}}, \"model_list\": []}", 0644}}},
      {"nanobot",
       false,
       {{".nanobot/config.json", "{\"channels\": {\"telegram\": {\"enabled\": false}}}\n", 0600}}},
      {"hermes",
       false,
       {{".hermes/config.yaml", "model:\n  default: claude-opus\n  provider: anthropic\n", 0644},
        {".hermes/.env", "ANTHROPIC_API_KEY=sk-ant-old\n", 0600}}},
      {"opencode",
       false,
       {{".config/opencode/opencode.json",
         "{\"$schema\": \"https://opencode.ai/config.json\", \"theme\": \"tokyonight\", \"defaultModel\": "
         "\"x\"}",
         0644}}},
      {"codebuddy", false, {{".codebuddy/models.json", "{\"models\": [], \"note\": \"mine\"}", 0644}}},
      {"workbuddy", false, {{".codebuddy/models.json", "{\"availableModels\": [\"deepseek-v3\"]}", 0600}}},
  };
  return cases;
}

// A `hermes` on PATH that keeps each "config set" the way the real one does: settings in config.yaml,
// the key in .env.
void install_fake_hermes(const ProfileHome& home) {
  test::write_fake_executable(
      home / "bin", "hermes",
      "case \"$3\" in\n"
      "  OPENAI_API_KEY) printf '%s=%s\\n' \"$3\" \"$4\" >> \"$HOME/.hermes/.env\";;\n"
      "  *) mkdir -p \"$HOME/.hermes\"; printf '%s: %s\\n' \"$3\" \"$4\" >> \"$HOME/.hermes/config.yaml\";;\n"
      "esac\n");
}

using Machine = std::map<fs::path, FileSnapshot>;

Machine snapshot_of(const std::vector<fs::path>& paths) {
  Machine machine;
  for (const fs::path& path : paths) machine[path] = read_snapshot(path).value();
  return machine;
}

std::string oldest_entry(const std::string& tool) {
  return load_entries(tool).back().id;
}

TEST(RestoreConfig, EveryWriterIsUndoneByteForByteFromRealFilesAndFromNone) {
  for (const ToolCase& c : tool_cases()) {
    for (bool with_files : {true, false}) {
      SCOPED_TRACE(std::string(c.tool) + (with_files ? " from real-looking files" : " from no files"));
      ProfileHome home;
      test::ScopedEnv path("PATH", (home / "bin").string() + ":/usr/bin:/bin");
      install_fake_hermes(home);
      if (with_files) {
        for (const UserFile& f : c.files) {
          home.write(f.relative, f.text);
          fs::permissions(home / f.relative, fs::perms(f.mode));
        }
      }
      const std::vector<fs::path> paths = profile_files(c.tool).value();
      const Machine original = snapshot_of(paths);

      ASSERT_EQ(home.apply(c.tool, "sk-relay-1111", "gpt-5.5", "relay"), "ok");
      if (c.official) {
        ASSERT_EQ(home.apply(c.tool, "sk-official-2222", "gpt-5.4", "official"), "ok");
      }
      const Machine last_applied = snapshot_of(paths);
      ASSERT_NE(last_applied, original);

      ASSERT_TRUE(restore_config(oldest_entry(c.tool), false).has_value());
      EXPECT_EQ(snapshot_of(paths), original);

      // The restore recorded what it replaced, so it can be undone in turn.
      const HistoryEntry restore_entry = load_entries(c.tool).front();
      EXPECT_TRUE(restore_entry.action.action.starts_with("恢复到 ")) << restore_entry.action.action;
      ASSERT_TRUE(restore_config(restore_entry.id, false).has_value());
      EXPECT_EQ(snapshot_of(paths), last_applied);
    }
  }
}

// The diff of every entry shows no key: every writer on each route, and every form of the doctor's edits.
TEST(HistoryDiff, NeverShowsAKey) {
  ProfileHome home;
  test::ScopedEnv path("PATH", (home / "bin").string() + ":/usr/bin:/bin");
  test::ScopedEnv shell("SHELL", "/bin/bash");
  install_fake_hermes(home);
  std::vector<std::string> keys;
  for (const ToolCase& c : tool_cases()) {
    for (const UserFile& f : c.files) home.write(f.relative, f.text);
    for (const char* route : {"relay", "official"}) {
      if (std::string(route) == "official" && !c.official) continue;
      keys.push_back(std::string("Kq7") + c.tool + route + "x9Zt4Lw2");  // no prefix a key shape would catch
      ASSERT_EQ(home.apply(c.tool, keys.back(), "gpt-5.5", route), "ok") << c.tool;
    }
  }
  keys.push_back("sk-doctor-4f8a2c9e1b7d3a6f");
  home.write(".bashrc", "export EDITOR=vim OPENAI_API_KEY=" + keys.back() + "\nif true; then\n  export OPENAI_API_KEY=" +
                            keys.back() + "\nfi\n");
  home.write(".config/fish/config.fish", "set -gx OPENAI_API_KEY " + keys.back() + "; set -gx EDITOR vim\n");
  home.write(".pam_environment", "OPENAI_API_KEY DEFAULT=" + keys.back() + "\n");
  home.write(".config/environment.d/ai.conf", "OPENAI_API_KEY=" + keys.back() + "\n");
  test::TempDir no_system;
  ASSERT_TRUE(clear_env_variable("OPENAI_API_KEY", {home.path(), no_system.path()}));

  size_t shown = 0;
  for (const HistoryEntry& entry : load_entries(std::nullopt)) {
    Args args;
    args.values["entryId"] = entry.id;
    auto diff = config_history_diff_command(args);
    ASSERT_TRUE(diff) << diff.error();
    const std::string text = diff->dump();
    shown += text.size();
    for (const std::string& key : keys) EXPECT_EQ(text.find(key), std::string::npos) << entry.action.action << ": " << text;
  }
  EXPECT_GT(shown, 10000u) << "the diffs were shown";
}

TEST(RestoreConfig, AFileEditedSinceIsNamedAndOnlyForceOverwritesIt) {
  ProfileHome home;
  home.write(".codex/config.toml", "model = \"o3\"\n");
  ASSERT_EQ(home.apply("codex", "sk-1", "gpt-5.5"), "ok");
  const std::string id = oldest_entry("codex");
  home.write(".codex/config.toml", "model = \"edited by hand\"\n");
  const std::string auth = home.read(".codex/auth.json");

  auto refused = restore_config(id, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), std::string(kChangedSinceText) + (home / ".codex/config.toml").string());
  EXPECT_EQ(home.read(".codex/config.toml"), "model = \"edited by hand\"\n");
  EXPECT_EQ(home.read(".codex/auth.json"), auth);
  EXPECT_EQ(load_entries("codex").size(), 1u) << "a refused restore records nothing";

  ASSERT_TRUE(restore_config(id, true).has_value());
  EXPECT_EQ(home.read(".codex/config.toml"), "model = \"o3\"\n");
  EXPECT_FALSE(fs::exists(home / ".codex/auth.json"));
  // The hand edit went into the restore's own entry, so even a forced restore loses nothing.
  const HistoryEntry restore_entry = load_entries("codex").front();
  EXPECT_EQ(load_content(restore_entry, restore_entry.files[1].before), "model = \"edited by hand\"\n");
}

TEST(RestoreConfig, ModesComeBackEvenWhenTheFileHasToBeCreatedAgain) {
  for (unsigned mode : {0600u, 0640u, 0644u, 0755u}) {
    ProfileHome home;
    home.write(".zeroclaw/config.toml", "default_model = \"x\"\n");
    fs::permissions(home / ".zeroclaw/config.toml", fs::perms(mode));
    ASSERT_EQ(home.apply("zeroclaw", "sk-1", "m"), "ok");
    ASSERT_TRUE(repair("config:zeroclaw").has_value());  // the file is gone; a restore writes it anew
    ASSERT_TRUE(restore_config(oldest_entry("zeroclaw"), false).has_value());
    EXPECT_EQ(read_snapshot(home / ".zeroclaw/config.toml").value(),
              (FileSnapshot{"default_model = \"x\"\n", mode}))
        << std::oct << mode;
  }
}

TEST(RestoreConfig, AFileKeptBehindASymlinkGoesAndTheLinkStays) {
  ProfileHome home;
  fs::create_directories(home / ".nanobot");
  fs::create_directories(home / "dotfiles");
  fs::create_symlink(home / "dotfiles/nanobot.json", home / ".nanobot/config.json");  // not yet written
  ASSERT_EQ(home.apply("nanobot", "sk-1", "m"), "ok");
  ASSERT_TRUE(fs::exists(home / "dotfiles/nanobot.json"));
  ASSERT_TRUE(restore_config(oldest_entry("nanobot"), false).has_value());
  EXPECT_FALSE(fs::exists(home / "dotfiles/nanobot.json"));
  EXPECT_TRUE(fs::is_symlink(home / ".nanobot/config.json"));
}

TEST(RestoreConfig, AFolderInOneFilesPlaceChangesNoFileAndIsNamed) {
  ProfileHome home;
  home.write(".codex/config.toml", "model = \"o3\"\n");
  ASSERT_EQ(home.apply("codex", "sk-1", "gpt-5.5"), "ok");
  const std::string auth = home.read(".codex/auth.json");
  fs::remove(home / ".codex/config.toml");
  fs::create_directories(home / ".codex/config.toml");  // a folder where the restore would write
  auto refused = restore_config(oldest_entry("codex"), true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (home / ".codex/config.toml").string() + "：那里现在是一个文件夹，所有文件都没有改动。");
  EXPECT_EQ(home.read(".codex/auth.json"), auth) << "the other file of the entry stays as it was";
  EXPECT_TRUE(fs::is_directory(home / ".codex/config.toml"));
  EXPECT_EQ(load_entries("codex").size(), 1u);
}

TEST(RestoreConfig, ARecordNamingAFileOutsideTheToolsOwnIsRefused) {
  ProfileHome home;
  test::TempDir outside;
  const fs::path victim = outside.path() / "passwd";
  test::write_file(victim, "root:x:0:0\n");
  ASSERT_EQ(home.apply("codex", "sk-1", "gpt-5.5"), "ok");
  const fs::path index = home.history_dir() / "codex" / "index.json";
  std::string text = home.read(index.lexically_relative(home.path()));
  const std::string config = (home / ".codex/config.toml").string();
  text.replace(text.find(config), config.size(), victim.string());
  test::write_file(index, text);
  EXPECT_EQ(restore_config(oldest_entry("codex"), true).error(), "历史记录已损坏，已拒绝恢复");
  EXPECT_EQ(test::read_file(victim), "root:x:0:0\n");
}

// A record whose paths are the tool's own but not as that kind of change wrote them (two files swapped, a
// path of another kind of change) is refused, and no file changes.
TEST(RestoreConfig, PathsMustBeThoseOfTheEntrysKindInTheirOrder) {
  ProfileHome home;
  home.write(".codex/config.toml", "model = \"o3\"\n");
  home.write(".codex/auth.json", "{\"OPENAI_API_KEY\": \"sk-old\"}");
  ASSERT_EQ(home.apply("codex", "sk-1", "gpt-5.5"), "ok");
  const fs::path index = home.history_dir() / "codex" / "index.json";
  const std::string recorded = home.read(index.lexically_relative(home.path()));
  const std::string config = (home / ".codex/config.toml").string(), auth = (home / ".codex/auth.json").string();
  struct Case {
    const char* what;
    std::string text;
  };
  std::string swapped = recorded;
  swapped.replace(swapped.find(config), config.size(), "\x01");
  swapped.replace(swapped.find(auth), auth.size(), config);
  swapped.replace(swapped.find("\x01"), 1, auth);
  std::string reset = recorded;
  reset.replace(reset.find("接入澄岚中转"), std::string("接入澄岚中转").size(), "重置配置");
  for (const Case& c : {Case{"two files swapped", swapped}, Case{"an apply's files named by a reset", reset}}) {
    test::write_file(index, c.text);
    const std::string before_config = home.read(".codex/config.toml"), before_auth = home.read(".codex/auth.json");
    auto refused = restore_config(oldest_entry("codex"), true);
    ASSERT_FALSE(refused) << c.what;
    EXPECT_EQ(refused.error(), "历史记录已损坏，已拒绝恢复") << c.what;
    EXPECT_EQ(home.read(".codex/config.toml"), before_config) << c.what;
    EXPECT_EQ(home.read(".codex/auth.json"), before_auth) << c.what;
  }
  test::write_file(index, recorded);
  EXPECT_TRUE(restore_config(oldest_entry("codex"), true));
}

// Set-id bits and write access for the group and others never come back from a record.
TEST(RestoreConfig, RestoredModesLoseSetIdAndOthersWrite) {
  for (const auto& [recorded, restored] : {std::pair{04777u, 0755u}, {02775u, 0755u}, {0666u, 0644u}, {0600u, 0600u}}) {
    ProfileHome home;
    home.write(".zeroclaw/config.toml", "default_model = \"x\"\n");
    ASSERT_EQ(::chmod((home / ".zeroclaw/config.toml").c_str(), recorded), 0);
    ASSERT_EQ(home.apply("zeroclaw", "sk-1", "m"), "ok");
    ASSERT_TRUE(restore_config(oldest_entry("zeroclaw"), true).has_value());
    EXPECT_EQ(test::mode_of(home / ".zeroclaw/config.toml"), restored) << std::oct << recorded;
  }
}

TEST(RestoreConfig, UnknownEntriesAreRefused) {
  ProfileHome home;
  for (const char* id : {"1765900000000000-abcd", "", "../../etc/passwd"})
    EXPECT_EQ(restore_config(id, true).error(), "找不到该历史记录") << id;
}

TEST(RestoreConfig, ResetIsRecordedAndUndone) {
  ProfileHome home;
  home.write(".nanobot/config.json", "{\"mine\": 1}");
  home.write(".nanobot/config.json.orvane-bak", "older backup");
  ASSERT_EQ(home.apply("nanobot", "sk-1", "m"), "ok");
  const std::string applied = home.read(".nanobot/config.json");
  ASSERT_TRUE(repair("config:nanobot").has_value());
  ASSERT_FALSE(fs::exists(home / ".nanobot/config.json"));

  const HistoryEntry reset = load_entries("nanobot").front();
  EXPECT_EQ(reset.action.action, "重置配置");
  ASSERT_TRUE(restore_config(reset.id, false).has_value());
  EXPECT_EQ(home.read(".nanobot/config.json"), applied);
  EXPECT_EQ(home.read(".nanobot/config.json.orvane-bak"), "older backup");
}

TEST(RestoreConfigDeathTest, ACrashBetweenRecordingAndWritingLeavesAHarmlessEntry) {
  ProfileHome home;
  home.write(".aider.conf.yml", "model: gpt-4o\n");
  fs::permissions(home / ".aider.conf.yml", fs::perms(0640));
  const Machine before = snapshot_of({home / ".aider.conf.yml"});
  EXPECT_EXIT(
      {
        (void)with_config_history({"aider", "接入澄岚中转", "m", "relay"}, {home / ".aider.conf.yml"},
                                  []() -> WriteResult {
                                    ::_exit(3);  // the process dies before the writer has written anything
                                  });
      },
      ::testing::ExitedWithCode(3), "");

  std::vector<HistoryEntry> entries = load_entries("aider");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(entries.front().complete());
  EXPECT_EQ(snapshot_of({home / ".aider.conf.yml"}), before);
  ASSERT_TRUE(restore_config(entries.front().id, false).has_value());
  EXPECT_EQ(snapshot_of({home / ".aider.conf.yml"}), before);
}

}  // namespace
}  // namespace orvane
