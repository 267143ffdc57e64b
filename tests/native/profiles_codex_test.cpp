/*
 * Tests the codex, codexdesktop and zeroclaw writers, which edit TOML in place. They keep
 * comments, CRLF, other tables and key order, and set only their own keys. Results are parsed back
 * with toml++ to prove they stay valid. For codex, auth.json holds the key and is written before
 * config.toml. When config.toml is then refused, auth.json is taken back and left exactly as it
 * was before. Further cases cover a final true argument to apply_tool_profile that replaces
 * invalid TOML, and config paths that are not regular files, which stop the whole apply.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <toml++/toml.h>

#include "app/settings.h"
#include "formats/json_pretty.h"
#include "platform/process.h"
#include "profiles/apply_profile.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ProfileHome;
using test::relay_url;

// The provider line a file gets when nothing named model_providers exists yet: one line of nested
// inline tables carrying the given base url.
std::string ov_inline(const std::string& base) {
  return "model_providers = { ov = { name = \"OV\", base_url = \"" + base +
         "\", wire_api = \"responses\", requires_openai_auth = true, supports_websockets = false } }\n";
}

// codexdesktop writes the same two files as codex. The official route swaps in
// settings::openai_base_url.
TEST(CodexProfile, FromAnEmptyHomeForBothToolIdsAndRoutes) {
  struct Case {
    const char* tool;
    const char* route;
    std::string base;
  };
  const Case cases[] = {
      {"codex", "relay", relay_url()},
      {"codexdesktop", "relay", relay_url()},
      {"codex", "official", settings::openai_base_url},
  };
  for (const Case& c : cases) {
    ProfileHome home;
    ASSERT_EQ(home.apply(c.tool, "sk-x", "gpt-5.5", c.route), "ok") << c.tool;
    EXPECT_EQ(home.read(".codex/auth.json"), "{\n  \"OPENAI_API_KEY\": \"sk-x\"\n}\n");
    EXPECT_EQ(home.read(".codex/config.toml"),
              "model = \"gpt-5.5\"\nmodel_provider = \"ov\"\n" + ov_inline(c.base))
        << c.tool << " " << c.route;
  }
}

// A realistic configuration: comments, CRLF line ends, other providers, MCP servers, arrays of tables,
// Unicode, and an old top-level openai_base_url.
const char* kRealistic =
    "# Codex 配置\r\n"
    "model = \"o3\"  # 旧模型\r\n"
    "openai_base_url = \"https://old.example/v1\"\r\n"
    "approval_policy = \"on-request\"\r\n"
    "\r\n"
    "[model_providers.other]\r\n"
    "name = \"Other\"\r\n"
    "base_url = \"https://other.example/v1\"\r\n"
    "openai_base_url = \"stays inside a table\"\r\n"
    "\r\n"
    "[mcp_servers.docs]\r\n"
    "command = \"npx\"\r\n"
    "args = [\"-y\", \"文档-server\"]\r\n"
    "\r\n"
    "[[profiles.list]]\r\n"
    "name = \"a\"\r\n";

// Traced result: the model value changes but its trailing comment stays. The top-level
// openai_base_url line is removed, while the one inside [model_providers.other] is kept.
// model_provider and a dotted model_providers.ov line are inserted after the last top-level key,
// because a [model_providers.other] header already exists. auth.json is compared as parsed JSON,
// so only its members count, not their order.
TEST(CodexProfile, EditsARealisticFileInPlace) {
  ProfileHome home;
  home.write(".codex/config.toml", kRealistic);
  home.write(".codex/auth.json", R"({"tokens": {"id_token": "t"}, "OPENAI_API_KEY": null, "last_refresh": "2026-01-01"})");
  ASSERT_EQ(home.apply("codex", "sk-x", "gpt-5.5"), "ok");
  const std::string config = home.read(".codex/config.toml");
  EXPECT_EQ(config,
            "# Codex 配置\r\n"
            "model = \"gpt-5.5\"  # 旧模型\r\n"
            "approval_policy = \"on-request\"\r\n"
            "model_provider = \"ov\"\r\n"
            "model_providers.ov = { name = \"OV\", base_url = \"" + relay_url() +
                "\", wire_api = \"responses\", requires_openai_auth = true, supports_websockets = false }\r\n"
            "\r\n"
            "[model_providers.other]\r\n"
            "name = \"Other\"\r\n"
            "base_url = \"https://other.example/v1\"\r\n"
            "openai_base_url = \"stays inside a table\"\r\n"
            "\r\n"
            "[mcp_servers.docs]\r\n"
            "command = \"npx\"\r\n"
            "args = [\"-y\", \"文档-server\"]\r\n"
            "\r\n"
            "[[profiles.list]]\r\n"
            "name = \"a\"\r\n");
  auto parsed = toml::parse(config);
  EXPECT_EQ(parsed["model_providers"]["ov"]["base_url"].value_or(std::string()), relay_url());
  EXPECT_EQ(parsed["model_providers"]["other"]["name"].value_or(std::string()), "Other");
  EXPECT_EQ(Json::parse(home.read(".codex/auth.json")),
            Json::parse(R"({"OPENAI_API_KEY": "sk-x", "last_refresh": "2026-01-01", "tokens": {"id_token": "t"}})"));

  // An identical apply changes nothing. Switching to gpt-5.4 on the official route must change
  // only those two values: "gpt-5.5" (7 characters) is swapped for "gpt-5.4", and the relay url
  // for the official one.
  ASSERT_EQ(home.apply("codex", "sk-x", "gpt-5.5"), "ok");
  EXPECT_EQ(home.read(".codex/config.toml"), config);
  ASSERT_EQ(home.apply("codex", "sk-x", "gpt-5.4", "official"), "ok");
  std::string expected = config;
  expected.replace(expected.find("gpt-5.5"), 7, "gpt-5.4");
  expected.replace(expected.find(relay_url()), relay_url().size(), settings::openai_base_url);
  EXPECT_EQ(home.read(".codex/config.toml"), expected);
}

// Keys already in [model_providers.ov] are updated where they stand. query_params stays, and the
// missing keys are appended at the end of that table, before the blank line and [tui]. model is
// added after the existing model_provider.
TEST(CodexProfile, AnExistingOvTableGetsItsKeysUnderItsHeader) {
  ProfileHome home;
  home.write(".codex/config.toml",
             "model_provider = \"ov\"\n\n[model_providers.ov]\nname = \"old\"\nquery_params = { a = \"1\" }\n"
             "requires_openai_auth = false\n\n[tui]\nnotifications = true\n");
  ASSERT_EQ(home.apply("codex", "k", "m"), "ok");
  EXPECT_EQ(home.read(".codex/config.toml"),
            "model_provider = \"ov\"\nmodel = \"m\"\n\n[model_providers.ov]\nname = \"OV\"\nquery_params = { a = \"1\" }\n"
            "requires_openai_auth = true\nbase_url = \"" + relay_url() +
                "\"\nwire_api = \"responses\"\nsupports_websockets = false\n\n[tui]\nnotifications = true\n");
}

TEST(CodexProfile, UnusableOrMalformedFiles) {
  {
    ProfileHome home;  // invalid TOML: left as it is with the line, replaced only when the user says so
    home.write(".codex/config.toml", "model = \n[broken");
    const std::string answer = home.apply("codex", "k", "m");
    // The text is the config-error prefix, the path, a space, then the parser's line number.
    EXPECT_TRUE(answer.starts_with("配置文件有误：" + (home / ".codex/config.toml").string() + " ")) << answer;
    EXPECT_NE(answer.find("第 1 行"), std::string::npos) << answer;
    EXPECT_EQ(home.read(".codex/config.toml"), "model = \n[broken");
    EXPECT_FALSE(fs::exists(home / ".codex/auth.json"));  // written first, then taken back
    // Called directly with true as the last argument, the same apply replaces the file with the
    // fresh-home content and leaves no .orvane-bak behind.
    ASSERT_TRUE(apply_tool_profile("codex", "k", "m", "relay", true));
    EXPECT_FALSE(fs::exists(home / ".codex/config.toml.orvane-bak"));
    EXPECT_EQ(home.read(".codex/config.toml"), "model = \"m\"\nmodel_provider = \"ov\"\n" + ov_inline(relay_url()));
  }
  // model_providers as a string, or ov as an array, cannot hold the keys. The not-a-table text
  // names the path.
  for (const char* shape : {"model_providers = \"ov\"\n", "model_providers = { ov = [1, 2] }\n"}) {
    ProfileHome home;  // a shape the keys cannot be set in: a clear failure, the file stays as it was
    home.write(".codex/config.toml", shape);
    std::string answer = home.apply("codex", "k", "m");
    EXPECT_NE(answer, "ok") << shape;
    EXPECT_NE(answer.find("不是表"), std::string::npos) << answer;
    EXPECT_EQ(home.read(".codex/config.toml"), shape);
    EXPECT_FALSE(fs::exists(home / ".codex/config.toml.orvane-bak"));
    EXPECT_NE(answer.find((home / ".codex/config.toml").string()), std::string::npos) << answer;
    EXPECT_FALSE(fs::exists(home / ".codex/auth.json"));  // written first, then taken back
  }
}

// A file at .codex gives the ENOTDIR text. A folder at auth.json gives a text naming auth.json,
// and config.toml is never created, which shows auth.json is handled first.
TEST(CodexProfile, FailureTexts) {
  {
    ProfileHome home;
    home.write(".codex", "a file");
    EXPECT_EQ(home.apply("codex", "k", "m"), "创建目录失败: " + platform::os_error_text(ENOTDIR));
  }
  {
    ProfileHome home;  // auth.json cannot be written: config.toml is not touched
    fs::create_directories(home / ".codex/auth.json");
    const std::string answer = home.apply("codex", "k", "m");
    EXPECT_NE(answer.find((home / ".codex/auth.json").string()), std::string::npos) << answer;
    EXPECT_FALSE(fs::exists(home / ".codex/config.toml"));
  }
}

// config.toml is not a file that can be replaced: nothing is written, auth.json (holding the old key)
// included, and the text names config.toml.
TEST(CodexProfile, AConfigThatIsNoRegularFileStopsTheWholeApply) {
  // Checks a character device, a fifo, a folder and a symlink to /dev/null. For the link, the
  // answer names its target /dev/null rather than the link path. In every kind the old auth.json
  // must remain byte-for-byte.
  const std::string old_auth = "{\n  \"OPENAI_API_KEY\": \"old\"\n}";
  for (const char* kind : {"device", "fifo", "folder", "link to a device"}) {
    SCOPED_TRACE(kind);
    ProfileHome home;
    home.write(".codex/auth.json", old_auth);
    const fs::path config = home / ".codex/config.toml";
    const std::string_view k(kind);
    if (k == "device") {
      if (::mknod(config.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) != 0) continue;  // needs root
    } else if (k == "fifo") {
      ASSERT_EQ(::mkfifo(config.c_str(), 0600), 0);
    } else if (k == "folder") {
      fs::create_directory(config);
    } else {
      fs::create_symlink("/dev/null", config);
    }
    const std::string answer = home.apply("codex", "sk-new-0123456789abcdef", "m");
    EXPECT_NE(answer, "ok");
    const std::string named = k == "link to a device" ? "/dev/null" : config.string();
    EXPECT_NE(answer.find(named), std::string::npos) << answer;
    EXPECT_NE(answer.find("未做任何修改"), std::string::npos) << answer;
    EXPECT_EQ(home.read(".codex/auth.json"), old_auth);
  }
}

// zeroclaw keeps key and model inside providers.models.ov in config.toml, and default_model names
// that provider, "ov", not the model. From an empty home the whole path becomes nested inline
// tables.
TEST(ZeroClawProfile, FromAnEmptyHomeAndOverOtherProviders) {
  ProfileHome home;
  ASSERT_EQ(home.apply("zeroclaw", "sk-z", "openai/gpt-5.5"), "ok");
  EXPECT_EQ(home.read(".zeroclaw/config.toml"),
            "default_model = \"ov\"\nproviders = { models = { ov = { kind = \"openai-compatible\", base_url = \"" +
                relay_url() + "\", model = \"openai/gpt-5.5\", api_key = \"sk-z\" } } }\n");

  home.write(".zeroclaw/config.toml",
             "# ZeroClaw\ndefault_model = \"other\"\ndefault_temperature = 0.7\n\n"
             "[providers.models.other]\nkind = \"anthropic\"\napi_key = \"a\"\n\n[[channels.list]]\nname = \"tg\"\n");
  // With an existing [providers.models.other] table, ov becomes a dotted line after
  // default_temperature, ahead of the blank line. default_model is replaced in place and the
  // comment and [[channels.list]] are kept.
  ASSERT_EQ(home.apply("zeroclaw", "sk-z", "glm-5"), "ok");
  const std::string config = home.read(".zeroclaw/config.toml");
  EXPECT_EQ(config, "# ZeroClaw\ndefault_model = \"ov\"\ndefault_temperature = 0.7\n"
                    "providers.models.ov = { kind = \"openai-compatible\", base_url = \"" + relay_url() +
                        "\", model = \"glm-5\", api_key = \"sk-z\" }\n\n"
                        "[providers.models.other]\nkind = \"anthropic\"\napi_key = \"a\"\n\n[[channels.list]]\nname = \"tg\"\n");
  auto parsed = toml::parse(config);
  EXPECT_EQ(parsed["providers"]["models"]["ov"]["model"].value_or(std::string()), "glm-5");
  EXPECT_EQ(parsed["providers"]["models"]["other"]["api_key"].value_or(std::string()), "a");
  // Reapplying the same values leaves the file byte-identical.
  ASSERT_EQ(home.apply("zeroclaw", "sk-z", "glm-5"), "ok");
  EXPECT_EQ(home.read(".zeroclaw/config.toml"), config);

  // Under [providers], models is a string, so the not-a-table text is returned and the file is
  // unchanged.
  home.write(".zeroclaw/config.toml", "[providers]\nmodels = \"none\"\n");
  EXPECT_NE(home.apply("zeroclaw", "k", "m").find("不是表"), std::string::npos);
  EXPECT_EQ(home.read(".zeroclaw/config.toml"), "[providers]\nmodels = \"none\"\n");
}

}  // namespace
}  // namespace orvane
