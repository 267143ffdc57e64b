// The key store where no Secret Service can be reached: every call fails at once with a clear text,
// and nothing is written anywhere else instead.
#include <gtest/gtest.h>

#include "app/dispatch.h"
#include "platform/keystore.h"
#include "support/fixtures.h"

namespace orvane {
namespace {

TEST(KeyStore, NoSecretServiceIsAClearFailure) {
  test::TempDir home;
  test::ScopedEnv h("HOME", home.path().string());
  test::ScopedEnv x("XDG_DATA_HOME", std::nullopt);
  test::ScopedEnv d("DISPLAY", std::nullopt);
  for (const char* address : {"disabled:", "unix:path=/nonexistent/orvane-bus"}) {
    test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::string(address));
    auto loaded = platform::load_secret("orvane.relayKeys");
    ASSERT_FALSE(loaded) << address;
    EXPECT_TRUE(loaded.error().starts_with("系统密钥环不可用: ")) << loaded.error();
    auto saved = platform::save_secret("orvane.relayKeys", R"({"codex":"sk-test"})");
    ASSERT_FALSE(saved) << address;
    EXPECT_TRUE(saved.error().starts_with("系统密钥环不可用: ")) << saved.error();
    EXPECT_EQ(saved.error().find("sk-test"), std::string::npos);
  }
  // No plain-text fallback: nothing was written under the home folder.
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST(KeyStore, CommandsRunOnThePoolAndCheckArguments) {
  for (const char* name : {"load_saved_keys", "save_saved_keys"}) {
    const Command* command = find_command(name);
    ASSERT_NE(command, nullptr) << name;
    EXPECT_EQ(command->runs, Runs::pool) << name;
  }
  auto bad = decode_args(*find_command("save_saved_keys"), {{"name", "orvane.relayKeys"}, {"value", nullptr}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "命令 save_saved_keys 的参数 value 缺失或类型错误（应为文本）");
}

// Names and values the store could not keep exactly are refused before the service is asked (there is
// none here, so an attempt would answer "系统密钥环不可用" instead).
TEST(KeyStore, NamesAndValuesItCannotKeepExactlyAreRefused) {
  test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::string("disabled:"));
  using namespace std::string_literals;
  struct Case {
    std::string name, value, refusal;
  };
  const Case cases[] = {
      {"", "x", "密钥名称不能为空"},
      {"relay\0evil"s, "x", "密钥名称不能包含空字符"},
      {"\0"s, "x", "密钥名称不能包含空字符"},
      {"relay", "sk-1\0tail"s, "密钥内容不能包含空字符"},
      {"relay", "\0"s, "密钥内容不能包含空字符"},
  };
  for (const Case& c : cases) {
    auto saved = platform::save_secret(c.name, c.value);
    ASSERT_FALSE(saved) << c.refusal;
    EXPECT_EQ(saved.error(), c.refusal);
    if (c.refusal.starts_with("密钥名称")) {
      auto loaded = platform::load_secret(c.name);
      ASSERT_FALSE(loaded) << c.refusal;
      EXPECT_EQ(loaded.error(), c.refusal);
    }
  }
  // Through the command, as the page sends it (JSON "\u0000").
  auto decoded = decode_args(*find_command("save_saved_keys"),
                             nlohmann::json::parse(R"({"name":"relay\u0000evil","value":"sk"})"));
  ASSERT_TRUE(decoded);
  auto answer = run_command(*find_command("save_saved_keys"), *decoded);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "密钥名称不能包含空字符");
}

}  // namespace
}  // namespace orvane
