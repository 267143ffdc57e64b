// orvane-cli as the user runs it: a child process, its output and its exit code.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/command_table.h"
#include "app/settings.h"
#include "catalogue/probe.h"
#include "support/cli_session.h"
#include "support/doctor_place.h"
#include "support/fixtures.h"

namespace orvane {
namespace {

using test::ScopedEnv;
using test::TempDir;
using test::write_fake_executable;

struct CliTest : ::testing::Test, test::FakeHome {
  ScopedEnv appdata_env{"APPDATA", std::nullopt};

  static RunResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(ORVANE_BINARY_DIR) + "/orvane-cli");
    auto result = run_with_time_limit(args, 60);
    if (!result) throw std::runtime_error("orvane-cli did not run");
    return *result;
  }
};

TEST_F(CliTest, HandlerFailureExitsOne) {
  RunResult r = cli({"is_tool_installed", R"({"toolId":"aider"})"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "不支持的工具\n");
  EXPECT_EQ(r.out, "");
  r = cli({"install_environment", R"({"id":"winget"})"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "该项无需或无法自动安装\n");
  r = cli({"diagnose", R"({"toolId":"nosuch"})"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "不支持的工具\n");
}

TEST_F(CliTest, ArgumentAndNameErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"is_tool_installed"},
      {"is_tool_installed", "{}"},
      {"is_tool_installed", R"({"toolId":5})"},
      {"is_tool_installed", R"({"toolId":null})"},
      {"install_environment", R"({"toolId":"node"})"},
  };
  for (const auto& args : cases) {
    RunResult r = cli(args);
    EXPECT_EQ(r.exit_status, 2) << args.back();
    EXPECT_NE(r.err.find(args[0]), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(args[0] == "is_tool_installed" ? "toolId" : "id"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"Is_tool_installed", R"({"toolId":"claude"})"},
                                             {"no_such_command"},
                                             {"is_tool_installed", "{oops"}}) {
    RunResult r = cli(args);
    EXPECT_EQ(r.exit_status, 2) << args[0];
    EXPECT_FALSE(r.err.empty());
  }
}

// JSON arguments nested deeper than any command takes (the most one command-line argument can carry, 128 KiB)
// are refused as a usage error, where an object argument copied that deep overflowed the stack.
TEST_F(CliTest, DeeplyNestedArgumentsAreAUsageError) {
  const std::string deep(64'000, '[');
  for (const std::string& args : {R"({"server":{"name":"x","args":)" + deep + std::string(64'000, ']') + "}}",
                                  deep + std::string(64'000, ']')}) {
    RunResult r = cli({"add_mcp_server", args});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err, "参数不是有效的 JSON，或嵌套过深\n");
    EXPECT_EQ(r.out, "");
  }
}

// A secret member of the JSON arguments (at any depth) is refused on the command line with the way to
// give it (exit 2, nothing written); from standard input ("-") the same arguments run.
TEST_F(CliTest, SecretMembersOnlyFromStandardInput) {
  const std::string secret = "plain-secret-value-8181";
  const std::vector<std::vector<std::string>> refused = {
      {"apply_tool_profile", R"({"toolId":"codex","key":")" + secret + R"(","model":"gpt-5.5"})"},
      {"apply_tool_profile", R"({"toolId":"codex","apiKey":")" + secret + R"(","model":"gpt-5.5"})"},
      {"add_mcp_server", R"({"server":{"name":"gh","command":"npx","env":{"GITHUB_TOKEN":")" + secret + R"("}}})"},
      {"add_mcp_server", R"({"server":{"name":"w","url":"https://e.example/mcp","headers":{"Authorization":")" + secret + R"("}}})"},
  };
  for (const auto& args : refused) {
    RunResult r = cli(args);
    EXPECT_EQ(r.exit_status, 2) << args[1];
    EXPECT_NE(r.err.find("不能写在命令行上"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("orvane-cli " + args[0] + " -"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(secret), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(home.path() / ".codex/auth.json"));
  test::CliRun applied = test::run_cli({"apply_tool_profile", "-"}, refused[0][1]);
  EXPECT_EQ(applied.exit_status, 0) << applied.err;
  EXPECT_NE(test::read_file(home.path() / ".codex/auth.json").value_or("").find(secret), std::string::npos);
  // A member that only names a key, or an empty one, is no secret.
  EXPECT_EQ(cli({"found_key", R"({"toolId":"codex","key":""})"}).exit_status, 0);
  // Arguments from stdin nested 100,000 deep are refused like malformed ones.
  test::CliRun deep = test::run_cli({"add_mcp_server", "-"}, std::string(100'000, '[') + std::string(100'000, ']'));
  EXPECT_EQ(deep.exit_status, 2);
  EXPECT_EQ(deep.err, "参数不是有效的 JSON，或嵌套过深\n");
}

// A key typed into a malformed or mistyped argument never comes back on stderr or stdout.
TEST_F(CliTest, ErrorsNeverRepeatAnArgumentsValue) {
  const std::string secret = "sk-never-echo-4711";
  struct Case {
    std::vector<std::string> args;
    int exit_status;  // on the command line (where a key member is refused) and, after "|", from stdin
    int from_stdin;
  };
  const Case cases[] = {
      {{"apply_tool_profile", R"({"toolId":"codex","key":")" + secret + R"(","model":"m")"}, 2, 2},  // cut short
      {{"apply_tool_profile", R"({"toolId":"codex","key":")" + secret + R"(",})"}, 2, 2},
      {{"apply_tool_profile", "\"" + secret + "\""}, 2, 2},                               // not an object
      {{"apply_tool_profile", R"({"toolId":"codex","key":")" + secret + R"("})"}, 2, 2},  // model missing
      {{"apply_tool_profile", R"({"toolId":"codex","key":")" + secret + R"(","model":5})"}, 2, 2},
      {{"apply_tool_profile", R"({"toolId":"nope","key":")" + secret + R"(","model":"m"})"}, 2, 1},
      {{"apply_tool_profile", R"({"toolId":"codex","key":")" + secret + R"(\u0001x","model":"m"})"}, 2, 1},
      {{"save_saved_keys", R"({"name":"relay","value":")" + secret + R"(\u0000"})"}, 1, 1},
      {{"save_saved_keys", R"({"value":")" + secret + R"("})"}, 2, 2},
  };
  for (const Case& c : cases) {
    RunResult r = cli(c.args);
    EXPECT_EQ(r.exit_status, c.exit_status) << c.args[1];
    EXPECT_FALSE(r.err.empty()) << c.args[1];
    EXPECT_EQ(r.err.find(secret), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find(secret), std::string::npos) << r.out;
    test::CliRun piped = test::run_cli({c.args[0], "-"}, c.args[1]);
    EXPECT_EQ(piped.exit_status, c.from_stdin) << c.args[1];
    EXPECT_FALSE(piped.err.empty()) << c.args[1];
    EXPECT_EQ(piped.err.find(secret), std::string::npos) << piped.err;
    EXPECT_EQ(piped.out.find(secret), std::string::npos) << piped.out;
  }
}

TEST_F(CliTest, BooleanAnswers) {
  write_fake_executable(bin.path(), "code", "exit 0\n");
  RunResult r = cli({"is_tool_installed", R"({"toolId":"vscode","extra":1})"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "true\n");
  EXPECT_EQ(cli({"is_tool_installed", R"({"toolId":"cursor"})"}).out, "false\n");
  // The installer's terminal starts and is not waited for.
  write_fake_executable(bin.path(), "x-terminal-emulator", "exit 0\n");
  TempDir tmp;
  ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
  EXPECT_EQ(cli({"install_environment", R"({"id":"node"})"}).out, "true\n");
}

TEST_F(CliTest, RuntimeStateInCatalogueOrderWithEveryMember) {
  write_fake_executable(bin.path(), "claude", "echo '2.1.3 (Claude Code)'\n");
  RunResult r = cli({"get_tool_runtime_state"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  auto state = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(state.begin().key(), "relayBaseUrl");
  EXPECT_EQ(state["relayBaseUrl"], settings::relay_base_url);
  const std::vector<std::string> ids = {
      "claude",  "codex",     "gemini",        "opencode",     "qwencode", "openclaw", "zeroclaw", "picoclaw",
      "nanobot", "hermes",    "claudedesktop", "codexdesktop", "cursor",   "vscode",   "windsurf", "trae",
      "traecn",  "codebuddy", "qoder",         "workbuddy",    "clawx",    "kimicode", "copilot",  "kilo",
      "piagent", "cline",     "continuecli",   "droid",        "qodercli", "crush",    "cursorcli"};
  const std::vector<std::string> members = {
      "id",          "name",       "category",     "installed",        "installedPath",
      "configPath",  "version",    "currentModel", "configured",       "noModelConfig",
      "hasOfficial", "statusText", "chosenPath",   "chosenPathMissing", "configError"};
  ASSERT_EQ(state["tools"].size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    const auto& tool = state["tools"][i];
    EXPECT_EQ(tool["id"], ids[i]);
    std::vector<std::string> keys;
    for (auto& [key, value] : tool.items()) keys.push_back(key);
    EXPECT_EQ(keys, members) << ids[i];
  }
  EXPECT_EQ(state["tools"][0]["version"], "2.1.3 (Claude Code)");
  EXPECT_EQ(state["tools"][0]["statusText"], "已安装，未启用");
  EXPECT_EQ(state["tools"][1]["statusText"], "未安装");
}

TEST_F(CliTest, EnvironmentsAndStatusTable) {
  RunResult envs = cli({"check_environments"});
  ASSERT_EQ(envs.exit_status, 0) << envs.err;
  EXPECT_EQ(nlohmann::json::parse(envs.out).size(), 5u);

  write_fake_executable(bin.path(), "codex", "echo codex-cli 0.41.0\n");
  RunResult table = cli({"status"});
  EXPECT_EQ(table.exit_status, 0);
  EXPECT_NE(table.out.find("Codex CLI"), std::string::npos);
  EXPECT_NE(table.out.find("codex-cli 0.41.0"), std::string::npos);
  EXPECT_NE(table.out.find("ClawX"), std::string::npos);
}

TEST_F(CliTest, HelpListsEveryCommandWithItsArgumentsAndVersionIsTheBuildVersion) {
  RunResult help = cli({"--help"});
  ASSERT_EQ(help.exit_status, 0) << help.err;
  EXPECT_NE(help.out.find("orvane-cli status"), std::string::npos);
  for (const Command& command : command_table()) {
    const size_t line = help.out.find("\n  " + std::string(command.name));
    ASSERT_NE(line, std::string::npos) << command.name;
    const std::string text = help.out.substr(line + 1, help.out.find('\n', line + 1) - line - 1);
    for (const ArgSpec& arg : command.args)
      EXPECT_NE(text.find("\"" + std::string(arg.key) + "\""), std::string::npos) << text;
  }
  EXPECT_NE(help.out.find("\"force\": 布尔值或 null，可省略"), std::string::npos) << help.out;

  RunResult version = cli({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, std::string("orvane-cli ") + settings::version + "\n");
  EXPECT_EQ(std::string(settings::version).find_first_not_of("0123456789."), std::string::npos);

  RunResult bare = run_with_time_limit({std::string(ORVANE_BINARY_DIR) + "/orvane-cli"}, 60).value();
  EXPECT_EQ(bare.exit_status, 2);
  EXPECT_NE(bare.err.find("--help"), std::string::npos);
}

TEST(CliDiagnose, ListsEachDefinitionWithItsPlace) {
  test::DoctorPlace place;
  place.node_prints("v22.19.0");
  place.write(".zshrc", "export PATH=$PATH:/opt/bin\nexport OPENAI_BASE_URL=http://a\n");
  place.write(".config/fish/conf.d/ai.fish", "set -gx OPENAI_BASE_URL http://b\n");
  place.set("OPENAI_BASE_URL", "http://c");
  auto run = run_with_time_limit(
      {std::string(ORVANE_BINARY_DIR) + "/orvane-cli", "diagnose", R"({"toolId":"codex"})"}, 60);
  ASSERT_TRUE(run);
  ASSERT_EQ(run->exit_status, 0) << run->err;
  auto issues = nlohmann::json::parse(run->out);
  ASSERT_EQ(issues.size(), 1u) << run->out;
  EXPECT_EQ(issues[0]["id"], "env:OPENAI_BASE_URL");
  EXPECT_TRUE(issues[0]["detail"].get<std::string>().starts_with(
      "OPENAI_BASE_URL 设置在：~/.zshrc 第 2 行、~/.config/fish/conf.d/ai.fish 第 1 行、当前进程环境。"))
      << issues[0]["detail"];
}

}  // namespace
}  // namespace orvane
