/*
 * Tests the catalogue's readers of tool configuration text, each through a table of inputs and
 * expected results. read_model takes a tool id and the raw file text and returns the model name
 * found at that tool's key path, in that tool's format (JSON, TOML or YAML), or nothing.
 * recognise_route sorts text by which base URL it contains, config_parse_error reports JSON nested
 * too deeply, and url_host keeps only the host of a URL. Each loop streams the failing input, so a
 * broken row can be told from the others.
 */
#include <gtest/gtest.h>

#include "app/settings.h"
#include "catalogue/tool_config.h"

namespace orvane {
namespace {

TEST(ReadModel, KeyPathPerTool) {
  // One row: a tool id, the raw config text, and the model expected, where nullopt means no model
  // could be read.
  struct Case {
    const char* id;
    const char* text;
    std::optional<std::string> model;
  };
  // Only a string at the key counts: a number, a truncated document, an empty list or a first item
  // that is an object all give nullopt. Some ids take either a string or an object's "name",
  // others only one of the two forms. A TOML model key under an unrelated table is ignored, while
  // a table path and nested inline tables reach the same key. "ov/" is stripped for some ids
  // ("ov/" alone gives an empty string, not nullopt) and kept for others. YAML tags are looked
  // through, a quoted '42' is a string but a bare 42 is not, and ids with no reader give nullopt.
  const Case cases[] = {
      {"claude", R"({"env":{"ANTHROPIC_MODEL":"claude-opus-4"}})", "claude-opus-4"},
      {"claude", R"({"env":{"ANTHROPIC_MODEL":5}})", std::nullopt},
      {"claude", R"({"env":)", std::nullopt},
      {"claudedesktop", R"({"inferenceModels":["a","b"]})", "a"},
      {"claudedesktop", R"({"inferenceModels":[]})", std::nullopt},
      {"claudedesktop", R"({"inferenceModels":[{"name":"a"},"b"]})", std::nullopt},
      {"gemini", R"({"model":"gemini-2.5-pro"})", "gemini-2.5-pro"},
      {"gemini", R"({"model":{"name":"gemini-3-pro","x":1}})", "gemini-3-pro"},
      {"gemini", R"({"model":{"maxSessionTurns":3}})", std::nullopt},
      {"qwencode", R"({"model":{"name":"qwen3-coder"}})", "qwen3-coder"},
      {"qwencode", R"({"model":"qwen3-coder"})", std::nullopt},
      {"codex", "# c\nmodel = \"gpt-5.5\"\n[model_providers.ov]\nname = \"OV\"\n", "gpt-5.5"},
      {"codexdesktop", "model = \"gpt-5\"\n", "gpt-5"},
      {"codex", "model = 5\n", std::nullopt},
      {"codex", "model = \"unterminated\n", std::nullopt},
      {"codex", "[profile]\nmodel = \"x\"\n", std::nullopt},
      {"zeroclaw", "[providers.models.ov]\nmodel = \"gpt-5.5\"\n", "gpt-5.5"},
      {"zeroclaw", "providers = { models = { ov = { model = \"m\" } } }\n", "m"},
      {"opencode", R"({"model":"ov/gpt-5.5"})", "gpt-5.5"},
      {"opencode", R"({"model":"gpt-5.5"})", "gpt-5.5"},
      {"opencode", R"({"model":"ov/"})", ""},
      {"openclaw", R"({"agents":{"defaults":{"model":{"primary":"ov/a/gpt-5.5"}}}})", "gpt-5.5"},
      {"openclaw", R"({"agents":{"defaults":{"model":{"primary":"gpt-5.5"}}}})", "gpt-5.5"},
      {"nanobot", R"({"agents":{"defaults":{"model":"ov/gpt-5.5"}}})", "ov/gpt-5.5"},
      {"picoclaw", R"({"model_list":[{"model":"ov/m1"},{"model":"m2"}]})", "ov/m1"},
      {"codebuddy", R"({"models":[{"id":"gpt-5.5"}]})", "gpt-5.5"},
      {"workbuddy", R"({"models":[{"id":"w"}]})", "w"},
      {"hermes", "model:\n  default: gpt-5.5\n  provider: custom\n", "gpt-5.5"},
      {"hermes", "model: !custom\n  default: !model \"ov-model\"\n", "ov-model"},
      {"hermes", "model:\n  default: 42\n", std::nullopt},
      {"hermes", "model:\n  default: '42'\n", "42"},
      {"hermes", "model: gpt-5.5\n", std::nullopt},
      {"hermes", "model: [unclosed\n", std::nullopt},
      {"cursor", R"({"model":"x"})", std::nullopt},
      {"aider", "model: x\n", std::nullopt},
  };
  // The id and text after << name the row that failed, since every row shares one EXPECT.
  for (const Case& c : cases) EXPECT_EQ(read_model(c.id, c.text), c.model) << c.id << ": " << c.text;
}

TEST(RecogniseRoute, BySubstring) {
  // The relay's bare host comes from url_host, so a file that holds only the host still counts as
  // the relay.
  const std::string relay = settings::relay_base_url;
  const std::string relay_host(url_host(relay));
  // Matching is by plain substring anywhere, even inside a comment. The relay wins when both it
  // and an official URL appear. Matching is case-sensitive, as the uppercase row gives nullopt,
  // and text with no known URL gives nullopt.
  const std::pair<std::string, std::optional<Route>> cases[] = {
      {"# old: " + relay + "\n", Route::relay},
      {"{\"host\":\"" + relay_host + "\"}", Route::relay},
      {"https://api.anthropic.com and " + relay, Route::relay},
      {"{\"baseUrl\":\"https://api.anthropic.com\"}", Route::official},
      {"base = \"https://api.openai.com/v1\"", Route::official},
      {"generativelanguage.googleapis.com", Route::official},
      {"dashscope.aliyuncs.com", Route::official},
      {"API.ANTHROPIC.COM", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const auto& [text, route] : cases) EXPECT_EQ(recognise_route(text), route) << text;
}

// A configuration file nested deeper than Orvane reads is reported as damaged, not read (reading it whole
// and walking it overflowed the stack).
TEST(ConfigParseError, JsonNestedTooDeepIsAnError) {
  const std::string deep = R"({"model":"m","x":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  EXPECT_EQ(config_parse_error(ConfigFormat::json, deep), "第 1 行：嵌套过深");
  // Shallow nesting still parses with no error.
  EXPECT_EQ(config_parse_error(ConfigFormat::json, R"({"x":[[[]]]})"), std::nullopt);
  // Opening brackets that never close must also give some error; only its presence is checked, not
  // its wording.
  EXPECT_NE(config_parse_error(ConfigFormat::json, std::string(100'000, '[')), std::nullopt);
}

TEST(UrlHost, HostPartOnly) {
  // The scheme, port and path are dropped; a URL with no path gives its host whole.
  EXPECT_EQ(url_host("https://api.openai.com/v1"), "api.openai.com");
  EXPECT_EQ(url_host("http://127.0.0.1:43117/v1"), "127.0.0.1");
  EXPECT_EQ(url_host("https://generativelanguage.googleapis.com"), "generativelanguage.googleapis.com");
}

}  // namespace
}  // namespace orvane
