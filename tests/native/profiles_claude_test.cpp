/*
 * Tests the claude and claudedesktop writers and without_v1_suffix. claude_settings builds the
 * exact settings.json expected from an empty home: two-space indent, members sorted by name and a
 * final newline. The tests check fresh writes on both routes, and in-place edits that keep the
 * user's text and layout. They check that a second identical apply changes no byte, and that a
 * failing earlier file stops the apply before later ones. The desktop tests cover the shared index
 * _meta.json, how it is merged, and the APPDATA lookup that must yield an absolute folder.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "app/settings.h"
#include "platform/process.h"
#include "profiles/writers.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

using test::ProfileHome;
using test::relay_root;

// Relative to the home, because in these tests the desktop library lands under home/AppData.
const std::string kLibrary = "AppData/Claude-3p/configLibrary/";

// Members appear in name order. The haiku model is fixed, while the opus, sonnet, ANTHROPIC_MODEL
// and top-level model entries all take the chosen model. The key goes into ANTHROPIC_AUTH_TOKEN.
std::string claude_settings(const std::string& base, const std::string& key, const std::string& model) {
  return "{\n  \"env\": {\n    \"ANTHROPIC_AUTH_TOKEN\": \"" + key + "\",\n    \"ANTHROPIC_BASE_URL\": \"" + base +
         "\",\n    \"ANTHROPIC_DEFAULT_HAIKU_MODEL\": \"claude-haiku-4-5-20251001\",\n"
         "    \"ANTHROPIC_DEFAULT_OPUS_MODEL\": \"" + model + "\",\n    \"ANTHROPIC_DEFAULT_SONNET_MODEL\": \"" + model +
         "\",\n    \"ANTHROPIC_MODEL\": \"" + model + "\"\n  },\n  \"model\": \"" + model + "\"\n}\n";
}

// All trailing slashes go first, then at most one final "/v1" segment. So "/v1//" leaves the bare
// host, "/api/v1" becomes "/api", "/v1/v1" keeps one "/v1", and "/v2" is untouched.
TEST(WithoutV1Suffix, TrailingSlashesThenOneFinalV1) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://r.example/v1", "https://r.example"},    {"https://r.example/v1/", "https://r.example"},
      {"https://r.example/v1//", "https://r.example"},  {"https://r.example/v2", "https://r.example/v2"},
      {"https://r.example/api/v1", "https://r.example/api"}, {"https://r.example/v1/v1", "https://r.example/v1"},
      {"https://api.anthropic.com", "https://api.anthropic.com"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(without_v1_suffix(in), out) << in;
}

// The relay route writes relay_root(), and the official route writes settings::anthropic_base_url.
// A second apply in the same home overwrites the key and model, and .claude.json only gains
// hasCompletedOnboarding true.
TEST(ClaudeCode, FromAnEmptyHomeOnBothRoutes) {
  ProfileHome home;
  ASSERT_EQ(home.apply("claude", "sk-1", "claude-opus-4-7"), "ok");
  EXPECT_EQ(home.read(".claude/settings.json"), claude_settings(relay_root(), "sk-1", "claude-opus-4-7"));
  EXPECT_EQ(home.read(".claude.json"), "{\n  \"hasCompletedOnboarding\": true\n}\n");

  ASSERT_EQ(home.apply("claude", "sk-2", "claude-sonnet-4-6", "official"), "ok");
  EXPECT_EQ(home.read(".claude/settings.json"),
            claude_settings(settings::anthropic_base_url, "sk-2", "claude-sonnet-4-6"));
}

// Traced here: ANTHROPIC_MODEL is replaced where it stood. The five missing env members are
// appended on the same compact line in name order. The top-level model goes after
// cleanupPeriodDays, whose line gains a comma and keeps its CRLF. In .claude.json only
// hasCompletedOnboarding flips from false to true.
TEST(ClaudeCode, KeepsEverythingElseAndIsStableOnASecondApplication) {
  ProfileHome home;
  home.write(".claude/settings.json",
             "{\r\n  \"permissions\": {\"allow\": [\"Bash(ls)\"]},\r\n  \"env\": {\"HTTP_PROXY\": \"http://p:1\", "
             "\"ANTHROPIC_MODEL\": \"old\"},\r\n  \"statusLine\": {\"type\": \"command\", \"command\": \"echo 你好\"},\r\n"
             "  \"cleanupPeriodDays\": 30\r\n}\r\n");
  home.write(".claude.json", R"({"numStartups": 7, "projects": {"/src": {"allowedTools": []}}, "hasCompletedOnboarding": false})");
  ASSERT_EQ(home.apply("claude", "sk-1", "claude-opus-4-7"), "ok");
  const std::string settings = home.read(".claude/settings.json");
  // Only our members change: the user's order, spacing and CRLF line ends stay; new members go last, in
  // the form of their object.
  EXPECT_EQ(settings,
            "{\r\n  \"permissions\": {\"allow\": [\"Bash(ls)\"]},\r\n  \"env\": {\"HTTP_PROXY\": \"http://p:1\", "
            "\"ANTHROPIC_MODEL\": \"claude-opus-4-7\", \"ANTHROPIC_AUTH_TOKEN\": \"sk-1\", \"ANTHROPIC_BASE_URL\": \"" +
                relay_root() +
                "\", \"ANTHROPIC_DEFAULT_HAIKU_MODEL\": \"claude-haiku-4-5-20251001\", \"ANTHROPIC_DEFAULT_OPUS_MODEL\": "
                "\"claude-opus-4-7\", \"ANTHROPIC_DEFAULT_SONNET_MODEL\": \"claude-opus-4-7\"},\r\n  \"statusLine\": "
                "{\"type\": \"command\", \"command\": \"echo 你好\"},\r\n  \"cleanupPeriodDays\": 30,\r\n"
                "  \"model\": \"claude-opus-4-7\"\r\n}\r\n");
  const std::string state = home.read(".claude.json");
  EXPECT_EQ(state, R"({"numStartups": 7, "projects": {"/src": {"allowedTools": []}}, "hasCompletedOnboarding": true})");
  // Applying the same inputs again must leave both files byte-identical, so nothing may be
  // appended a second time.
  ASSERT_EQ(home.apply("claude", "sk-1", "claude-opus-4-7"), "ok");
  EXPECT_EQ(home.read(".claude/settings.json"), settings);
  EXPECT_EQ(home.read(".claude.json"), state);
}

// settings.json is written before .claude.json. A file at .claude makes folder creation fail with
// the ENOTDIR text. A folder at settings.json gives the write-failure text naming that path. In
// both cases the state file is never created.
TEST(ClaudeCode, FailuresOfTheSettingsFileEndItAndTheStateFileIsNotTouched) {
  {
    ProfileHome home;
    home.write(".claude", "a file where the directory should be");
    EXPECT_EQ(home.apply("claude", "k", "m"), "创建目录失败: " + platform::os_error_text(ENOTDIR));
    EXPECT_FALSE(fs::exists(home / ".claude.json"));
  }
  {
    ProfileHome home;
    fs::create_directories(home / ".claude/settings.json");
    EXPECT_EQ(home.apply("claude", "k", "m"),
              "写入失败: " + (home / ".claude/settings.json").string() + " 是文件夹，未做任何修改");
    EXPECT_FALSE(fs::exists(home / ".claude.json"));
  }
  {
    ProfileHome home;  // a state file that cannot be written does not fail the command
    fs::create_directories(home / ".claude.json");
    EXPECT_EQ(home.apply("claude", "k", "m"), "ok");
  }
}

// The profile goes to orvane-relay.json, and the index marks it as the applied entry. This tool
// has no official route.
TEST(ClaudeDesktop, FromAnEmptyLibrary) {
  ProfileHome home;
  ASSERT_EQ(home.apply("claudedesktop", "sk-1", "claude-sonnet-4-6"), "ok");
  EXPECT_EQ(home.read(kLibrary + "orvane-relay.json"),
            "{\n  \"inferenceGatewayApiKey\": \"sk-1\",\n  \"inferenceGatewayBaseUrl\": \"" + relay_root() +
                "\",\n  \"inferenceModels\": [\n    \"claude-sonnet-4-6\"\n  ],\n  \"inferenceProvider\": \"gateway\"\n}\n");
  EXPECT_EQ(home.read(kLibrary + "_meta.json"),
            "{\n  \"appliedId\": \"orvane-relay\",\n  \"entries\": [\n    {\n      \"id\": \"orvane-relay\",\n"
            "      \"name\": \"Orvane 中转\"\n    }\n  ]\n}\n");
  EXPECT_EQ(home.apply("claudedesktop", "k", "m", "official"), "该工具没有官方接口");
}

// Merge rule: entries with other ids, entries without an id, and non-object entries stay in their
// order. Any old orvane-relay entry is dropped and one fresh entry is appended, so two applies
// still leave one. An index of null, or entries that are not a list, are replaced. A top level
// that is not an object, or broken JSON, is refused.
TEST(ClaudeDesktop, IndexKeepsOtherProfilesAndHoldsOneEntryOfOurs) {
  struct Case {
    const char* index;
    const char* entries_after;  // compact JSON of `entries` after the write; none: refused, nothing changes
  };
  const Case cases[] = {
      {R"({"appliedId": "work", "entries": [{"id": "work", "name": "Work"}, {"id": "orvane-relay", "name": "old"},
          {"name": "no id"}, 7], "version": 2})",
       R"([{"id":"work","name":"Work"},{"name":"no id"},7,{"id":"orvane-relay","name":"Orvane 中转"}])"},
      {R"({"entries": "not a list"})", R"([{"id":"orvane-relay","name":"Orvane 中转"}])"},
      {"null", R"([{"id":"orvane-relay","name":"Orvane 中转"}])"},
      {"[1, 2]", nullptr},
      {"{broken", nullptr},
  };
  for (const Case& c : cases) {
    ProfileHome home;
    home.write(kLibrary + "_meta.json", c.index);
    if (!c.entries_after) {
      EXPECT_NE(home.apply("claudedesktop", "k", "first").find("配置文件有误："), std::string::npos) << c.index;
      EXPECT_EQ(home.read(kLibrary + "_meta.json"), c.index);
      EXPECT_FALSE(fs::exists(home / (kLibrary + "orvane-relay.json"))) << "put back as it was";
      continue;
    }
    ASSERT_EQ(home.apply("claudedesktop", "k", "first"), "ok") << c.index;
    ASSERT_EQ(home.apply("claudedesktop", "k", "second"), "ok") << c.index;
    Json index = Json::parse(home.read(kLibrary + "_meta.json"));
    EXPECT_EQ(index["appliedId"], "orvane-relay");
    EXPECT_EQ(index["entries"].dump(), c.entries_after) << c.index;
    // No .orvane-bak backup of the index may remain after success.
    EXPECT_FALSE(fs::exists(home / (kLibrary + "_meta.json.orvane-bak"))) << c.index;
    EXPECT_NE(home.read(kLibrary + "orvane-relay.json").find("\"second\""), std::string::npos);
  }
  // Other index members such as version survive, and an appliedId of null is replaced.
  ProfileHome home;
  home.write(kLibrary + "_meta.json", R"({"appliedId": null, "entries": [], "version": 2})");
  ASSERT_EQ(home.apply("claudedesktop", "k", "m"), "ok");
  EXPECT_EQ(Json::parse(home.read(kLibrary + "_meta.json"))["version"], 2);
}

TEST(ClaudeDesktop, Failures) {
  // Covers APPDATA unset, empty and relative. All three must give the not-found text.
  for (const std::optional<std::string>& appdata : {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("rel")}) {
    ProfileHome home;
    test::ScopedEnv no_appdata("APPDATA", appdata);
    const fs::path working_dir = fs::current_path();
    // The working folder is moved into the home so that is_empty below would catch a write made
    // through a relative path.
    fs::current_path(home.path());  // where a path relative to an empty APPDATA would land
    EXPECT_EQ(home.apply("claudedesktop", "k", "m"), "找不到 APPDATA 目录");
    fs::current_path(working_dir);
    EXPECT_TRUE(fs::is_empty(home.path()));
  }
  {
    ProfileHome home;
    // A file at AppData/Claude-3p blocks creation of configLibrary, which gives the ENOTDIR text.
    home.write("AppData/Claude-3p", "a file");
    EXPECT_EQ(home.apply("claudedesktop", "k", "m"), "创建目录失败: " + platform::os_error_text(ENOTDIR));
  }
  {
    ProfileHome home;  // an index that cannot be written: nothing is, the profile included
    fs::create_directories(home / (kLibrary + "_meta.json"));
    // The failure text names the index path, and the profile file is absent afterwards.
    EXPECT_EQ(home.apply("claudedesktop", "k", "m"),
              "写入失败: " + (home / (kLibrary + "_meta.json")).string() + " 是文件夹，未做任何修改");
    EXPECT_FALSE(fs::exists(home / (kLibrary + "orvane-relay.json")));
  }
}

}  // namespace
}  // namespace orvane
