/*
 * Tests command dispatch. A Command row names typed arguments, says whether it runs now or on the
 * pool, and holds a handler plus an optional failure prefix. decode_args checks a JSON argument
 * object against the row, and run_command calls the handler and turns a thrown exception into an
 * answer. find_command looks rows up by exact name in command_table. The get_app_settings answers
 * are compared with the build's CMake cache and with official_base_url.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "app/command_table.h"
#include "app/dispatch.h"
#include "catalogue/catalogue.h"
#include "support/fixtures.h"

namespace orvane {
namespace {

// Echoes toolId and route back, with route as null when absent, so a test can see exactly what
// decoding handed the handler.
CommandResult echo_route(const Args& a) {
  Value v = Value::object();
  v["toolId"] = a.text("toolId");
  v["route"] = a.optional_text("route") ? Value(*a.optional_text("route")) : Value(nullptr);
  return v;
}
// Always throws "boom", to test how run_command turns an exception into an answer.
CommandResult throws(const Args&) { throw std::runtime_error("boom"); }

// Two required texts, then one optional text: this order decides which argument's error is
// reported first.
const Command apply_like{"apply_like",
                         {{"toolId", ArgType::text}, {"model", ArgType::text}, {"route", ArgType::optional_text}},
                         Runs::now,
                         echo_route};

// Extra members are ignored, and null is accepted for the optional text. An array instead of an
// object fails on the first argument, toolId.
TEST(DecodeArgs, TableOfCases) {
  struct Case {
    const char* args;
    const char* error;  // nullptr: decodes
  };
  const Case cases[] = {
      {R"({"toolId":"codex","model":"m"})", nullptr},
      {R"({"toolId":"codex","model":"m","route":null})", nullptr},
      {R"({"toolId":"codex","model":"m","route":"relay","extra":1})", nullptr},
      {R"({"toolId":"codex"})", "命令 apply_like 的参数 model 缺失或类型错误（应为文本）"},
      // the first bad argument in table order wins: model before route
      {R"({"toolId":"codex","route":5})", "命令 apply_like 的参数 model 缺失或类型错误（应为文本）"},
      {R"({"toolId":"codex","model":"m","route":5})", "命令 apply_like 的参数 route 缺失或类型错误（应为文本或 null）"},
      {R"({"toolId":null,"model":"m"})", "命令 apply_like 的参数 toolId 缺失或类型错误（应为文本）"},
      {R"({"toolId":1,"model":"m"})", "命令 apply_like 的参数 toolId 缺失或类型错误（应为文本）"},
      {R"([1,2])", "命令 apply_like 的参数 toolId 缺失或类型错误（应为文本）"},
  };
  for (const Case& c : cases) {
    auto decoded = decode_args(apply_like, nlohmann::json::parse(c.args));
    if (c.error) {
      ASSERT_FALSE(decoded) << c.args;
      EXPECT_EQ(decoded.error(), c.error) << c.args;
    } else {
      ASSERT_TRUE(decoded) << c.args << ": " << decoded.error();
    }
  }
}

// An object argument (a whole MCP server) reaches the handler as it was sent; anything else is refused.
TEST(DecodeArgs, ObjectArguments) {
  // The handler dumps the object and parses it again, so the answer shows what arrived.
  const Command add_like{"add_like", {{"server", ArgType::object}}, Runs::now, [](const Args& a) -> CommandResult {
                           return Value::parse(a.object("server").dump());
                         }};
  auto decoded = decode_args(add_like, nlohmann::json::parse(R"({"server":{"name":"files","args":["-y"]}})"));
  ASSERT_TRUE(decoded);
  // The dump lists args before name, although the request listed name first.
  EXPECT_EQ(run_command(add_like, *decoded)->dump(), R"({"args":["-y"],"name":"files"})");
  // Absent, null, a string that holds "{}" and an array are all refused with the same text.
  for (const char* args : {R"({})", R"({"server":null})", R"({"server":"{}"})", R"({"server":[1]})"}) {
    auto refused = decode_args(add_like, nlohmann::json::parse(args));
    ASSERT_FALSE(refused) << args;
    EXPECT_EQ(refused.error(), "命令 add_like 的参数 server 缺失或类型错误（应为对象）") << args;
  }
}

// An absent optional reaches the handler as no value, which echo_route turns into null.
TEST(DecodeArgs, MissingOrNullOptionalReachesHandlerAsNone) {
  auto decoded = decode_args(apply_like, nlohmann::json::parse(R"({"toolId":"x","model":"m"})"));
  ASSERT_TRUE(decoded);
  auto result = run_command(apply_like, *decoded);
  ASSERT_TRUE(result);
  EXPECT_TRUE((*result)["route"].is_null());
  EXPECT_EQ((*result)["toolId"], "x");
}

// A pool row with a prefix answers the prefix plus the exception text. A pool row without one
// answers an empty array as success, and a now row answers a fixed internal-error prefix plus the
// text.
TEST(RunCommand, ThrowingWorkerAnswersAsItsRowSays) {
  const Command scan{"scan", {}, Runs::pool, throws, "扫描失败: "};
  const Command list{"list", {}, Runs::pool, throws};
  const Command act{"act", {}, Runs::now, throws};
  EXPECT_EQ(run_command(scan, {}).error(), "扫描失败: boom");
  ASSERT_TRUE(run_command(list, {}));
  EXPECT_EQ(*run_command(list, {}), Value::array());
  EXPECT_EQ(run_command(act, {}).error(), "内部错误: boom");
}

// Lookups are exact: an uppercased first letter or a trailing space finds nothing.
TEST(FindCommand, ExactNamesOnly) {
  EXPECT_EQ(find_command(""), nullptr);
  EXPECT_EQ(find_command("no_such_command"), nullptr);
  for (const Command& c : command_table()) {
    EXPECT_EQ(find_command(c.name), &c);
    std::string upper(c.name);
    upper[0] = static_cast<char>(std::toupper(upper[0]));
    EXPECT_EQ(find_command(upper), nullptr) << upper;
    EXPECT_EQ(find_command(std::string(c.name) + " "), nullptr);
  }
  EXPECT_EQ(unknown_command_text("Foo"), "未知命令: Foo");
  // A name shaped like a key is masked to four asterisks and its last four characters, while a
  // plain name such as Foo is echoed whole.
  EXPECT_EQ(unknown_command_text("sk-live-abcdef123456"), "未知命令: ****3456");  // a key is never echoed whole
}

// Each pair of rows is compared once. A now row must have an empty worker_failure_prefix, since
// only pool rows use it.
TEST(CommandTable, NamesAreUniqueAndPoolRowsSayHowWorkersFail) {
  const auto& table = command_table();
  for (size_t i = 0; i < table.size(); ++i) {
    for (size_t j = i + 1; j < table.size(); ++j) EXPECT_NE(table[i].name, table[j].name);
    if (table[i].runs == Runs::now) {
      EXPECT_TRUE(table[i].worker_failure_prefix.empty()) << table[i].name;
    }
  }
}

// A value of this build's CMake cache, as configured (cmake/settings.cmake and -D options).
std::string cmake_cache_value(const std::string& name) {
  // Cache lines read NAME:TYPE=VALUE, so the line starting with "NAME:" is chosen and the text
  // after its first '=' is returned. A value that itself contains '=' is kept whole. When no cache
  // file or no such line exists, the text in parentheses shows up in the failure message.
  auto cache = test::read_file(std::string(ORVANE_BINARY_DIR) + "/CMakeCache.txt");
  if (!cache) return "(no CMakeCache.txt)";
  std::istringstream lines(*cache);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(name + ":")) return line.substr(line.find('=') + 1);
  }
  return "(" + name + " is not in the cache)";
}

TEST(GetAppSettings, AnswersTheConfiguredVersionAndEndpoints) {
  const Command* command = find_command("get_app_settings");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->runs, Runs::now);
  auto answer = run_command(*command, {});
  ASSERT_TRUE(answer) << answer.error();

  std::vector<std::string> members;
  for (const auto& [key, value] : answer->items()) members.push_back(key);
  // The members are checked by name and in this order.
  EXPECT_EQ(members, (std::vector<std::string>{"version", "relayBaseUrl", "relayWebsite", "pricingUrl", "officialBaseUrls"}));

  const std::pair<const char*, const char*> configured[] = {
      {"version", "CMAKE_PROJECT_VERSION"},
      {"relayBaseUrl", "ORVANE_RELAY_BASE_URL"},
      {"relayWebsite", "ORVANE_RELAY_WEBSITE"},
      {"pricingUrl", "ORVANE_RELAY_PRICING_URL"},
  };
  // officialBaseUrls has no cache entry and is checked by the next test.
  for (const auto& [member, cache_name] : configured) {
    EXPECT_EQ((*answer)[member], cmake_cache_value(cache_name)) << member;
  }
}

// The page shows on the official route exactly the base URL that the profile writer writes.
TEST(GetAppSettings, OfficialBaseUrlsAreTheWritersOnes) {
  auto answer = run_command(*find_command("get_app_settings"), {});
  ASSERT_TRUE(answer);
  const Value& official = (*answer)["officialBaseUrls"];
  const std::pair<const char*, const char*> cases[] = {
      {"claude", "anthropic"}, {"codex", "openai"},       {"codexdesktop", "openai"},
      {"gemini", "gemini"},    {"qwencode", "dashscope"}, {"kimicode", "moonshot"},
  };
  // codex and codexdesktop share the openai entry, so six tools map to five keys. A tool whose
  // writer has no URL would compare against "none".
  for (const auto& [tool, api] : cases) EXPECT_EQ(official[api], official_base_url(tool).value_or("none")) << tool;
  EXPECT_EQ(official.size(), 5u);
}

}  // namespace
}  // namespace orvane
