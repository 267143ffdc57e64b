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
    std::string answer;  // "ok", or what the failure says (the file is then left as it was)
  };
  const std::string base = relay_url();
  const Case cases[] = {
      {nullptr, "gpt-5.5", "sk-a", "model: openai/gpt-5.5\nopenai-api-key: sk-a\nopenai-api-base: " + base + "\n", "ok"},
      {nullptr, "openai/gpt-5.5", "sk-a",
       "model: openai/openai/gpt-5.5\nopenai-api-key: sk-a\nopenai-api-base: " + base + "\n", "ok"},
      // the comment, the other keys, their forms and the line ends stay; `model` keeps its place
      {"# aider options\r\ndark-mode: true\r\nmodel: sonnet\r\nmap-tokens: 1024\r\nread: [CONVENTIONS.md, 说明.md]\r\n"
       "env-file: '123'\r\n",
       "gpt-5.5", "sk-a",
       "# aider options\r\ndark-mode: true\r\nmodel: openai/gpt-5.5\r\nmap-tokens: 1024\r\nread: [CONVENTIONS.md, 说明.md]\r\n"
       "env-file: '123'\r\nopenai-api-key: sk-a\r\nopenai-api-base: " + base + "\r\n",
       "ok"},
      // values that YAML would read as numbers or booleans are quoted
      {nullptr, "gpt-5.5", "12345", "model: openai/gpt-5.5\nopenai-api-key: \"12345\"\nopenai-api-base: " + base + "\n",
       "ok"},
      {nullptr, "gpt-5.5", "yes", "model: openai/gpt-5.5\nopenai-api-key: \"yes\"\nopenai-api-base: " + base + "\n", "ok"},
      {"# only a comment\n", "m", "k", "# only a comment\nmodel: openai/m\nopenai-api-key: k\nopenai-api-base: " + base + "\n",
       "ok"},
      {"- a list\n", "m", "k", "- a list\n", "最外层不是键值映射"},
      {"model: [unclosed\n", "m", "k", "model: [unclosed\n", "配置文件有误："},
      {"a: 1\n---\nb: 2\n", "m", "k", "a: 1\n---\nb: 2\n", "多个 YAML 文档"},
  };
  for (const Case& c : cases) {
    const std::string trace = c.before ? c.before : "<none>";
    ProfileHome home;
    if (c.before) home.write(".aider.conf.yml", c.before);
    const std::string answer = home.apply("aider", c.key, c.model);
    if (c.answer == "ok") {
      ASSERT_EQ(answer, "ok") << trace;
    } else {
      EXPECT_NE(answer.find(c.answer), std::string::npos) << trace << ": " << answer;
      EXPECT_NE(answer.find(".aider.conf.yml"), std::string::npos) << answer;
    }
    EXPECT_EQ(home.read(".aider.conf.yml"), c.after) << trace;
    EXPECT_FALSE(fs::exists(home / ".aider.conf.yml.orvane-bak")) << trace;
    if (c.answer == "ok") {
      ASSERT_EQ(home.apply("aider", c.key, c.model), "ok");
      EXPECT_EQ(home.read(".aider.conf.yml"), c.after) << "second application";
    }
  }
}

// A value an alias refers to is not rewritten in place (the alias would change with it or dangle), nor is
// a file whose aliases form a cycle; both are left as they were.
TEST(AiderProfile, AliasesOfTheOldValueAreNotChanged) {
  ProfileHome home;
  home.write(".aider.conf.yml", "model: &m sonnet\nweak-model: *m\n");
  EXPECT_EQ(home.apply("aider", "k", "gpt-5.5"),
            "无法写入 " + (home / ".aider.conf.yml").string() +
                "：第 1 行的 model 带有锚点、别名或标签，Orvane 无法在原处修改，未做修改");
  EXPECT_EQ(home.read(".aider.conf.yml"), "model: &m sonnet\nweak-model: *m\n");
  home.write(".aider.conf.yml", "a: &x [1, *x]\n");
  EXPECT_EQ(home.apply("aider", "k", "gpt-5.5"),
            "无法写入 " + (home / ".aider.conf.yml").string() +
                "：YAML 中有循环引用，或别名展开后过大，Orvane 无法在原处修改，未做修改");
  EXPECT_EQ(home.read(".aider.conf.yml"), "a: &x [1, *x]\n");
}

}  // namespace
}  // namespace orvane
