#include <gtest/gtest.h>

#include <cerrno>

#include "app/settings.h"
#include "formats/json_pretty.h"
#include "platform/process.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ProfileHome;
using test::relay_root;
using test::relay_url;

TEST(GeminiProfile, FromAnEmptyHomeOnBothRoutes) {
  ProfileHome home;
  ASSERT_EQ(home.apply("gemini", "AIza-1", "gemini-3.5-flash"), "ok");
  EXPECT_EQ(home.read(".gemini/.env"), "GEMINI_API_KEY=AIza-1\nGOOGLE_GEMINI_BASE_URL=" + relay_root() + "\n");
  EXPECT_EQ(home.read(".gemini/settings.json"),
            "{\n  \"baseUrl\": \"" + relay_root() +
                "\",\n  \"model\": {\n    \"name\": \"gemini-3.5-flash\"\n  },\n  \"security\": {\n    \"auth\": {\n"
                "      \"selectedType\": \"gemini-api-key\"\n    }\n  }\n}\n");

  ASSERT_EQ(home.apply("gemini", "AIza-2", "gemini-2.5-pro", "official"), "ok");
  const std::string google = settings::gemini_base_url;
  EXPECT_EQ(home.read(".gemini/.env"), "GEMINI_API_KEY=AIza-2\nGOOGLE_GEMINI_BASE_URL=" + google + "\n");
  Json json = Json::parse(home.read(".gemini/settings.json"));
  EXPECT_EQ(json["baseUrl"], google);
  EXPECT_EQ(json["model"]["name"], "gemini-2.5-pro");
}

TEST(GeminiProfile, KeepsOtherSettingsAndLines) {
  ProfileHome home;
  home.write(".gemini/.env", "# my keys\r\nexport GEMINI_API_KEY=old\r\nGOOGLE_CLOUD_PROJECT=p-1\r\n");
  home.write(".gemini/settings.json",
             R"({"model": {"name": "old", "maxSessionTurns": 20}, "mcpServers": {"fs": {"command": "npx", "args": ["-y", "srv"]}},
                 "security": {"auth": {"selectedType": "oauth-personal", "useExternal": false}}, "theme": "GitHub"})");
  ASSERT_EQ(home.apply("gemini", "k", "gemini-3.5-flash"), "ok");
  const std::string env = home.read(".gemini/.env");
  EXPECT_EQ(env, "# my keys\r\nexport GEMINI_API_KEY=old\r\nGOOGLE_CLOUD_PROJECT=p-1\r\nGEMINI_API_KEY=k\r\n"
                 "GOOGLE_GEMINI_BASE_URL=" + relay_root() + "\r\n");
  const std::string settings_text = home.read(".gemini/settings.json");
  EXPECT_EQ(Json::parse(settings_text),
            Json::parse(R"({"baseUrl": ")" + relay_root() + R"(", "model": {"name": "gemini-3.5-flash", "maxSessionTurns": 20},
                 "mcpServers": {"fs": {"command": "npx", "args": ["-y", "srv"]}},
                 "security": {"auth": {"selectedType": "gemini-api-key", "useExternal": false}}, "theme": "GitHub"})"));
  ASSERT_EQ(home.apply("gemini", "k", "gemini-3.5-flash"), "ok");
  EXPECT_EQ(home.read(".gemini/.env"), env);
  EXPECT_EQ(home.read(".gemini/settings.json"), settings_text);
}

TEST(GeminiProfile, AStringModelWrittenEarlierBecomesAnObject) {
  ProfileHome home;
  home.write(".gemini/settings.json", R"({"model": "gemini-2.5-pro"})");
  ASSERT_EQ(home.apply("gemini", "k", "gemini-3.5-flash"), "ok");
  EXPECT_EQ(Json::parse(home.read(".gemini/settings.json"))["model"], Json({{"name", "gemini-3.5-flash"}}));
}

TEST(QwenProfile, FromAnEmptyHomeAndOverExistingFiles) {
  ProfileHome home;
  ASSERT_EQ(home.apply("qwencode", "sk-q", "qwen3-coder-plus", "official"), "ok");
  const std::string dashscope = settings::dashscope_base_url;
  EXPECT_EQ(home.read(".qwen/.env"),
            "OPENAI_API_KEY=sk-q\nOPENAI_BASE_URL=" + dashscope + "\nOPENAI_MODEL=qwen3-coder-plus\n");
  EXPECT_EQ(home.read(".qwen/settings.json"),
            "{\n  \"env\": {\n    \"OPENAI_API_KEY\": \"sk-q\",\n    \"OPENAI_BASE_URL\": \"" + dashscope +
                "\",\n    \"OPENAI_MODEL\": \"qwen3-coder-plus\"\n  },\n  \"model\": {\n    \"name\": \"qwen3-coder-plus\"\n"
                "  },\n  \"security\": {\n    \"auth\": {\n      \"selectedType\": \"openai\"\n    }\n  }\n}\n");

  home.write(".qwen/.env", "  OPENAI_MODEL=old\nOPENAI_API_KEY = spaced\nTAVILY_API_KEY=t\n");
  home.write(".qwen/settings.json",
             R"({"security": {"auth": {"selectedType": "qwen-oauth", "enforcedType": "openai"}}, "env": {"HTTPS_PROXY": "x"},
                 "mcpServers": {"gh": {"httpUrl": "https://mcp.example/"}}})");
  ASSERT_EQ(home.apply("qwencode", "sk-q", "glm-5"), "ok");
  EXPECT_EQ(home.read(".qwen/.env"), "OPENAI_MODEL=glm-5\nOPENAI_API_KEY = spaced\nTAVILY_API_KEY=t\n"
                                     "OPENAI_API_KEY=sk-q\nOPENAI_BASE_URL=" + relay_url() + "\n");
  EXPECT_EQ(Json::parse(home.read(".qwen/settings.json")),
            Json::parse(R"({"security": {"auth": {"selectedType": "openai", "enforcedType": "openai"}},
                 "env": {"HTTPS_PROXY": "x", "OPENAI_API_KEY": "sk-q", "OPENAI_BASE_URL": ")" + relay_url() + R"(", "OPENAI_MODEL": "glm-5"},
                 "model": {"name": "glm-5"}, "mcpServers": {"gh": {"httpUrl": "https://mcp.example/"}}})"));
}

TEST(EnvFileProfiles, TheEnvironmentFileFirstTheSettingsSecond) {
  {
    ProfileHome home;  // the .env cannot be written: the settings file is not touched
    fs::create_directories(home / ".qwen/.env");
    EXPECT_EQ(home.apply("qwencode", "k", "m"),
              "写入失败: " + (home / ".qwen/.env").string() + " 是文件夹，未做任何修改");
    EXPECT_FALSE(fs::exists(home / ".qwen/settings.json"));
  }
  {
    ProfileHome home;  // the settings cannot be written: the .env is not written either
    fs::create_directories(home / ".gemini/settings.json");
    EXPECT_EQ(home.apply("gemini", "k", "m"),
              "写入失败: " + (home / ".gemini/settings.json").string() + " 是文件夹，未做任何修改");
    EXPECT_FALSE(fs::exists(home / ".gemini/.env"));
  }
  {
    ProfileHome home;
    home.write(".gemini", "a file");
    EXPECT_EQ(home.apply("gemini", "k", "m"), "创建目录失败: " + platform::os_error_text(ENOTDIR));
  }
}

TEST(AiderProfile, OptionsFileCases) {
  struct Case {
    const char* before;  // nullptr: no file
    const char* model;
    const char* key;
    std::string after;
    bool backed_up;
  };
  const std::string base = relay_url();
  const Case cases[] = {
      {nullptr, "gpt-5.5", "sk-a", "model: openai/gpt-5.5\nopenai-api-key: sk-a\nopenai-api-base: " + base + "\n", false},
      {nullptr, "openai/gpt-5.5", "sk-a",
       "model: openai/openai/gpt-5.5\nopenai-api-key: sk-a\nopenai-api-base: " + base + "\n", false},
      // a comment goes, other keys keep their place and type, `model` keeps its place
      {"# aider options\r\ndark-mode: true\r\nmodel: sonnet\r\nmap-tokens: 1024\r\nread: [CONVENTIONS.md, 说明.md]\r\n"
       "env-file: '123'\r\n",
       "gpt-5.5", "sk-a",
       "dark-mode: true\nmodel: openai/gpt-5.5\nmap-tokens: 1024\nread:\n  - CONVENTIONS.md\n  - 说明.md\n"
       "env-file: \"123\"\nopenai-api-key: sk-a\nopenai-api-base: " + base + "\n",
       false},
      // values that YAML would read as numbers or booleans are quoted
      {nullptr, "gpt-5.5", "12345", "model: openai/gpt-5.5\nopenai-api-key: \"12345\"\nopenai-api-base: " + base + "\n",
       false},
      {nullptr, "gpt-5.5", "yes", "model: openai/gpt-5.5\nopenai-api-key: \"yes\"\nopenai-api-base: " + base + "\n", false},
      {"- a list\n", "m", "k", "model: openai/m\nopenai-api-key: k\nopenai-api-base: " + base + "\n", true},
      {"model: [unclosed\n", "m", "k", "model: openai/m\nopenai-api-key: k\nopenai-api-base: " + base + "\n", true},
      {"# only a comment\n", "m", "k", "model: openai/m\nopenai-api-key: k\nopenai-api-base: " + base + "\n", true},
      {"a: 1\n---\nb: 2\n", "m", "k", "model: openai/m\nopenai-api-key: k\nopenai-api-base: " + base + "\n", true},
  };
  for (const Case& c : cases) {
    ProfileHome home;
    if (c.before) home.write(".aider.conf.yml", c.before);
    ASSERT_EQ(home.apply("aider", c.key, c.model), "ok") << (c.before ? c.before : "<none>");
    EXPECT_EQ(home.read(".aider.conf.yml"), c.after) << (c.before ? c.before : "<none>");
    EXPECT_EQ(fs::exists(home / ".aider.conf.yml.orvane-bak"), c.backed_up) << (c.before ? c.before : "<none>");
    ASSERT_EQ(home.apply("aider", c.key, c.model), "ok");
    EXPECT_EQ(home.read(".aider.conf.yml"), c.after) << "second application";
  }
}

TEST(AiderProfile, AliasesOfTheOldValueAreNotChanged) {
  ProfileHome home;
  home.write(".aider.conf.yml", "model: &m sonnet\nweak-model: *m\n");
  ASSERT_EQ(home.apply("aider", "k", "gpt-5.5"), "ok");
  EXPECT_EQ(home.read(".aider.conf.yml"),
            "model: openai/gpt-5.5\nweak-model: sonnet\nopenai-api-key: k\nopenai-api-base: " + relay_url() + "\n");
  home.write(".aider.conf.yml", "a: &x [1, *x]\n");
  EXPECT_EQ(home.apply("aider", "k", "gpt-5.5"), "序列化失败: YAML 中有循环引用");
  EXPECT_EQ(home.read(".aider.conf.yml"), "a: &x [1, *x]\n");
}

}  // namespace
}  // namespace orvane
