/*
 * Tests for two profile writers, each run in a throwaway home folder. Each test makes a
 * ProfileHome, seeds or damages files under it, calls apply with a tool id, a key and a model, and
 * reads the written file back. The opencode cases check the exact pretty-printed output, how a
 * model name loses the part before its slash and is filed under the ov provider, and that the
 * user's other keys and bytes survive. The codebuddy cases do the same for the models.json list
 * that two tool ids share. The last test checks the failure texts when a file or directory is in
 * the way.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "formats/json_pretty.h"
#include "platform/process.h"
#include "profiles/writers.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ProfileHome;
using test::relay_url;

// Path relative to the home folder; every opencode test reads and writes this one file.
const std::string kOpenCode = ".config/opencode/opencode.json";

TEST(OpenCodeProfile, FromAnEmptyHome) {
  ProfileHome home;
  ASSERT_EQ(home.apply("opencode", "sk-c", "anthropic/claude-sonnet-4.6"), "ok");
  // Keys come out sorted with a two-space indent and a trailing newline. The model keeps only its
  // part after the slash: anthropic/claude-sonnet-4.6 is filed as claude-sonnet-4.6 and selected
  // as ov/claude-sonnet-4.6.
  EXPECT_EQ(home.read(kOpenCode),
            "{\n  \"$schema\": \"https://opencode.ai/config.json\",\n  \"model\": \"ov/claude-sonnet-4.6\",\n"
            "  \"provider\": {\n    \"ov\": {\n      \"models\": {\n        \"claude-sonnet-4.6\": {\n"
            "          \"name\": \"claude-sonnet-4.6\"\n        }\n      },\n      \"name\": \"OV\",\n"
            "      \"npm\": \"@ai-sdk/openai-compatible\",\n      \"options\": {\n        \"apiKey\": \"sk-c\",\n"
            "        \"baseURL\": \"" + relay_url() + "\"\n      }\n    }\n  }\n}\n");
}

TEST(OpenCodeProfile, ModelsAccumulateOtherProvidersStayAndOldKeysGo) {
  ProfileHome home;
  // The seed has defaultProvider and defaultModel, which the expected result no longer holds. It
  // also has a foreign ollama provider and an mcp block, which must pass through untouched.
  home.write(kOpenCode,
             R"({"theme": "tokyonight", "defaultProvider": "anthropic", "defaultModel": "claude", "provider": {"ollama":
                 {"npm": "@ai-sdk/openai-compatible", "options": {"baseURL": "http://127.0.0.1:11434/v1"}}},
                 "mcp": {"jira": {"type": "remote", "url": "https://jira.example/mcp", "enabled": true}}})");
  ASSERT_EQ(home.apply("opencode", "k", "gpt-5.5"), "ok");
  // The second model is added, not swapped in: the ov models map ends up with both gpt-5.5 and
  // glm-5, while model points at the last one applied.
  ASSERT_EQ(home.apply("opencode", "k", "zhipu/glm-5"), "ok");
  const std::string text = home.read(kOpenCode);
  // Compared as parsed JSON, so order and spacing don't matter here; the starts_with check below
  // covers the user's bytes.
  EXPECT_EQ(Json::parse(text),
            Json::parse(R"({"$schema": "https://opencode.ai/config.json", "theme": "tokyonight", "model": "ov/glm-5",
                 "provider": {"ollama": {"npm": "@ai-sdk/openai-compatible", "options": {"baseURL": "http://127.0.0.1:11434/v1"}},
                              "ov": {"npm": "@ai-sdk/openai-compatible", "name": "OV", "options": {"baseURL": ")" + relay_url() +
                        R"(", "apiKey": "k"}, "models": {"gpt-5.5": {"name": "gpt-5.5"}, "glm-5": {"name": "glm-5"}}}},
                 "mcp": {"jira": {"type": "remote", "url": "https://jira.example/mcp", "enabled": true}}})"));
  // The user's own members keep their bytes; the old keys go with the space after them.
  EXPECT_TRUE(text.starts_with(R"({"theme": "tokyonight", "provider": {"ollama":
                 {"npm": "@ai-sdk/openai-compatible", "options": {"baseURL": "http://127.0.0.1:11434/v1"}},)"))
      << text;
  // Applying the same model again must write identical bytes.
  ASSERT_EQ(home.apply("opencode", "k", "zhipu/glm-5"), "ok");
  EXPECT_EQ(home.read(kOpenCode), text);
}

TEST(CodeBuddyProfile, WritesItsEntryForBothTools) {
  // Both tool ids write the same file, so each gets a fresh home and must produce the same entry:
  // fixed token limits of 128000 and 8192, vendor OpenAI, and the relay URL with /chat/completions
  // appended.
  for (const char* tool : {"codebuddy", "workbuddy"}) {
    ProfileHome home;
    ASSERT_EQ(home.apply(tool, "sk-b", "gpt-5.5"), "ok");
    EXPECT_EQ(home.read(".codebuddy/models.json"),
              "{\n  \"availableModels\": [\n    \"gpt-5.5\"\n  ],\n  \"models\": [\n    {\n      \"apiKey\": \"sk-b\",\n"
              "      \"id\": \"gpt-5.5\",\n      \"maxInputTokens\": 128000,\n      \"maxOutputTokens\": 8192,\n"
              "      \"name\": \"gpt-5.5\",\n      \"supportsToolCall\": true,\n      \"url\": \"" + relay_url() +
                  "/chat/completions\",\n      \"vendor\": \"OpenAI\"\n    }\n  ]\n}\n")
        << tool;
  }
}

TEST(CodeBuddyProfile, KeepsTheUsersModelsAndReplacesOnlyTheEntryOfItsModel) {
  // The entry expected for gpt-5.5 with key sk-b, the same one the previous test checks byte for
  // byte.
  const Json ours = {{"apiKey", "sk-b"}, {"id", "gpt-5.5"}, {"maxInputTokens", 128000}, {"maxOutputTokens", 8192},
                     {"name", "gpt-5.5"}, {"supportsToolCall", true}, {"url", relay_url() + "/chat/completions"},
                     {"vendor", "OpenAI"}};
  // Each case gives the file before apply, the parsed result expected after it, and a piece of the
  // user's text that must survive verbatim.
  struct Case {
    std::string before;
    Json after;  // with "OURS" standing for our entry; null: the file is refused and left as it is
    std::string kept = {};  // the user's own text, which must stay byte for byte
  };
  // In the second case both old gpt-5.5 entries give way to one entry at the front, the non-object
  // "odd" stays, and gpt-5.5 moves to the front of availableModels without a duplicate. In the
  // third case models and availableModels of the wrong type become fresh arrays. A trailing comma
  // or a top-level array is refused.
  const Case cases[] = {
      {R"({"models": [{"id": "mine"}], "other": 1})",
       {{"models", {"OURS", {{"id", "mine"}}}}, {"availableModels", {"gpt-5.5"}}, {"other", 1}},
       R"({"id": "mine"}], "other": 1)"},
      {R"({"models": [{"id": "gpt-5.5", "apiKey": "old"}, {"id": "mine", "url": "http://x"}, "odd", {"id": "gpt-5.5"}],
          "availableModels": ["mine", "gpt-5.5", "builtin"]})",
       {{"models", {"OURS", {{"id", "mine"}, {"url", "http://x"}}, "odd"}},
        {"availableModels", {"gpt-5.5", "mine", "builtin"}}},
       R"({"id": "mine", "url": "http://x"}, "odd"],)"},
      {R"({"models": {"id": "mine"}, "availableModels": "mine"})", {{"models", {"OURS"}}, {"availableModels", {"gpt-5.5"}}}},
      {R"({"models": [{"id": "mine"}],})", nullptr},
      {R"([{"id": "mine"}])", nullptr},
  };
  for (const char* tool : {"codebuddy", "workbuddy"}) {
    for (const Case& c : cases) {
      ProfileHome home;
      home.write(".codebuddy/models.json", c.before);
      // A refused file gets an error with the configuration-file prefix and keeps its exact bytes.
      if (c.after.is_null()) {
        EXPECT_TRUE(home.apply(tool, "sk-b", "gpt-5.5").starts_with("配置文件有误：")) << c.before;
        EXPECT_EQ(home.read(".codebuddy/models.json"), c.before);
        continue;
      }
      ASSERT_EQ(home.apply(tool, "sk-b", "gpt-5.5"), "ok") << c.before;
      Json expected = c.after;
      // Swap each OURS placeholder for the full expected entry before comparing.
      for (Json& entry : expected["models"])
        if (entry == "OURS") entry = ours;
      const std::string text = home.read(".codebuddy/models.json");
      EXPECT_EQ(Json::parse(text), expected) << tool << " " << c.before;
      EXPECT_NE(text.find(c.kept), std::string::npos) << text;
      // A successful write leaves no .orvane-bak file beside models.json.
      EXPECT_FALSE(std::filesystem::exists(home / ".codebuddy/models.json.orvane-bak")) << c.before;
      ASSERT_EQ(home.apply(tool, "sk-b", "gpt-5.5"), "ok");
      EXPECT_EQ(home.read(".codebuddy/models.json"), text) << "a second application changes nothing";
    }
  }
}

TEST(CodeBuddyProfile, ABaseUrlEndingInSlashesGivesNoDoubleSlash) {
  ProfileHome home;
  // write_profile is called directly with a base URL ending in two slashes; both are dropped
  // before /chat/completions is appended.
  ASSERT_TRUE(write_profile("codebuddy", "https://relay.example/v1//", "k", "m"));
  EXPECT_EQ(Json::parse(home.read(".codebuddy/models.json"))["models"][0]["url"],
            "https://relay.example/v1/chat/completions");
}

TEST(OpenCodeAndCodeBuddy, FailureTexts) {
  {
    ProfileHome home;
    // .config is a plain file, so creating .config/opencode fails with ENOTDIR, and the message
    // carries the platform's text for that code.
    home.write(".config", "a file");
    EXPECT_EQ(home.apply("opencode", "k", "m"), "创建目录失败: " + platform::os_error_text(ENOTDIR));
  }
  {
    ProfileHome home;
    // Here the target itself is a directory; the writer refuses, names the path in the message and
    // changes nothing.
    fs::create_directories(home / ".codebuddy/models.json");
    EXPECT_EQ(home.apply("codebuddy", "k", "m"),
              "写入失败: " + (home / ".codebuddy/models.json").string() + " 是文件夹，未做任何修改");
  }
}

}  // namespace
}  // namespace orvane
