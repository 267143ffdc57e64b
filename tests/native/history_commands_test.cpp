// The history commands as a user runs them through orvane-cli: the list, the diff with the key masked,
// and a restore.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "catalogue/probe.h"
#include "support/cli_session.h"
#include "support/fixtures.h"

namespace orvane {
namespace {

struct HistoryCli : ::testing::Test, test::FakeHome {
  test::ScopedEnv appdata_env{"APPDATA", std::nullopt};

  static RunResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(ORVANE_BINARY_DIR) + "/orvane-cli");
    auto result = run_with_time_limit(args, 60);
    if (!result) throw std::runtime_error("orvane-cli did not run");
    return *result;
  }
  static nlohmann::json json_of(const std::vector<std::string>& args) {
    RunResult r = cli(args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return nlohmann::json::parse(r.out);
  }
};

TEST_F(HistoryCli, ListsEntriesShowsMaskedDiffsAndRestores) {
  test::write_file(home.path() / ".codex/config.toml", "model = \"o3\"\n");
  ASSERT_EQ(
      test::run_cli({"apply_tool_profile", "-"}, R"({"toolId":"codex","key":"sk-live-abcdef123456","model":"gpt-5.5"})")
          .exit_status,
      0);

  nlohmann::json entries = json_of({"list_config_history", R"({"toolId":"codex"})"});
  ASSERT_EQ(entries.size(), 1u);
  const nlohmann::json& entry = entries[0];
  EXPECT_EQ(entry["toolId"], "codex");
  EXPECT_EQ(entry["action"], "接入澄岚中转");
  EXPECT_EQ(entry["model"], "gpt-5.5");
  EXPECT_EQ(entry["route"], "relay");
  EXPECT_EQ(entry["before"], (nlohmann::json{{"model", "o3"}, {"route", ""}}));
  EXPECT_EQ(entry["after"], (nlohmann::json{{"model", "gpt-5.5"}, {"route", "relay"}}));
  EXPECT_EQ(entry["files"], (nlohmann::json{(home.path() / ".codex/auth.json").string(),
                                            (home.path() / ".codex/config.toml").string()}));
  EXPECT_EQ(entry["finished"], true);
  EXPECT_EQ(json_of({"list_config_history", "{}"}), entries);
  EXPECT_EQ(json_of({"list_config_history", R"({"toolId":"claude"})"}), nlohmann::json::array());

  RunResult shown = cli({"config_history_diff", nlohmann::json{{"entryId", entry["id"]}}.dump()});
  ASSERT_EQ(shown.exit_status, 0) << shown.err;
  nlohmann::json diffs = nlohmann::json::parse(shown.out);
  ASSERT_EQ(diffs.size(), 2u);
  EXPECT_EQ(diffs[0]["diff"], "--- /dev/null\n+++ " + (home.path() / ".codex/auth.json").string() +
                                  "\n@@ -0,0 +1,3 @@\n+{\n+  \"OPENAI_API_KEY\": \"****3456\"\n+}\n");
  EXPECT_NE(diffs[1]["diff"].get<std::string>().find("-model = \"o3\"\n+model = \"gpt-5.5\"\n"),
            std::string::npos)
      << diffs[1]["diff"];
  EXPECT_EQ(shown.out.find("abcdef"), std::string::npos) << "the key is never shown";

  RunResult bad = cli({"restore_config", nlohmann::json{{"entryId", entry["id"]}, {"force", "yes"}}.dump()});
  EXPECT_EQ(bad.exit_status, 2);
  EXPECT_NE(bad.err.find("force"), std::string::npos) << bad.err;
  EXPECT_EQ(cli({"restore_config", R"({"entryId":"1-abcd"})"}).err, "找不到该历史记录\n");

  EXPECT_EQ(json_of({"restore_config", nlohmann::json{{"entryId", entry["id"]}, {"force", nullptr}}.dump()}),
            true);
  EXPECT_EQ(test::read_file(home.path() / ".codex/config.toml"), "model = \"o3\"\n");
  EXPECT_FALSE(std::filesystem::exists(home.path() / ".codex/auth.json"));
  nlohmann::json after = json_of({"list_config_history", R"({"toolId":"codex"})"});
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0]["action"], "恢复到 " + entry["time"].get<std::string>());
  EXPECT_EQ(after[0]["after"], entry["before"]);
}

// Writing over a file that did not parse: the list names that state, and the diff masks the key but
// not the settings that only have "key" in their value.
TEST_F(HistoryCli, ABrokenFileIsNamedAsSuchAndOnlySecretsAreMasked) {
  test::write_file(home.path() / ".gemini/settings.json", "{\n  \"model\": \n");
  // Refused as it is; replaced when the user says so.
  auto refused = test::run_cli({"apply_tool_profile", "-"}, R"({"toolId":"gemini","key":"sk-live-abcdef123456","model":"gemini-x"})");
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_NE(refused.err.find("配置文件有误："), std::string::npos) << refused.err;
  EXPECT_EQ(test::read_file(home.path() / ".gemini/settings.json"), "{\n  \"model\": \n");
  ASSERT_EQ(test::run_cli({"apply_tool_profile", "-"},
                          R"({"toolId":"gemini","key":"sk-live-abcdef123456","model":"gemini-x","replace":true})")
                .exit_status,
            0);
  nlohmann::json entry = json_of({"list_config_history", R"({"toolId":"gemini"})"})[0];
  EXPECT_EQ(entry["before"], (nlohmann::json{{"model", ""}, {"route", ""}, {"broken", true}}));
  EXPECT_EQ(entry["after"], (nlohmann::json{{"model", "gemini-x"}, {"route", "relay"}}));

  const std::string shown = cli({"config_history_diff", nlohmann::json{{"entryId", entry["id"]}}.dump()}).out;
  EXPECT_NE(shown.find("gemini-api-key"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("abcdef"), std::string::npos) << "the key is never shown";
}

}  // namespace
}  // namespace orvane
