// orvane-cli's subcommands in a scratch HOME with no display, no D-Bus session and no terminal program:
// use, verify (a fake tool against a loopback stub relay), doctor --fix, history, diff, undo, install (a
// stand-in npm) and launch, with their exit codes: 0 done, 1 failed, 2 usage, 3 not OK.
#include <gtest/gtest.h>

#include <regex>

#include <nlohmann/json.hpp>

#include "catalogue/probe.h"
#include "support/cli_session.h"
#include "support/recording_fakes.h"
#include "support/stub_relay.h"
#include "terminal_output.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::CliRun;
using test::run_cli;

using test::kGoodKey;
using test::kWrongKey;

// Fixture for running orvane-cli headless: home, bin, tmp and runtime are folders it inherits from
// test::HeadlessPlace, and set and write change the child's environment and home files. The
// helpers below only read and rewrite files under home.path().
struct CliHeadless : ::testing::Test, test::HeadlessPlace {
  // For example, codex_file("auth.json") gives <home>/.codex/auth.json, the file that use writes
  // the key into.
  fs::path codex_file(const std::string& name) const { return home.path() / ".codex" / name; }
  // An absent file reads as "<missing>", so a find for a key or a setting fails the check instead
  // of comparing against nothing.
  std::string read_text(const fs::path& path) const { return test::read_file(path).value_or("<missing>"); }

  // The key goes in as the child's stdin, paired with --key-stdin, so it never appears in the
  // child's arguments.
  CliRun use_codex(const std::string& key) { return run_cli({"use", "codex", "--key-stdin"}, key); }

  // The profile names the relay this build was configured with; the test's relay listens elsewhere.
  void point_codex_at(const std::string& base_url) const {
    // Run this after each use, because use writes the configured relay back into config.toml.
    std::string text = read_text(codex_file("config.toml"));
    // [^"]* stops at the first closing quote, so only the URL between the quotes changes. If
    // nothing matches, the text is written back as it was.
    text = std::regex_replace(text, std::regex("base_url = \"[^\"]*\""), "base_url = \"" + base_url + "\"");
    test::write_file(codex_file("config.toml"), text);
  }
};

// Measures each line with cli::display_width, not by byte count, because the output mixes wide and
// narrow characters. For example, "ab\ncde" gives 3. A final newline adds no empty line to
// measure.
size_t widest_line(const std::string& text) {
  size_t widest = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    widest = std::max(widest, cli::display_width(std::string_view(text).substr(start, end - start)));
    // When the last line has no newline, end is text.size(), so start moves past the end and the
    // loop stops.
    start = end + 1;
  }
  return widest;
}

TEST_F(CliHeadless, UseVerifyHistoryDiffAndUndo) {
  if (!test::kNode) GTEST_SKIP() << "Node.js is not on PATH; the fake tools need it";
  // The fake codex on PATH execs Node with tool.mjs and forwards every argument to it.
  test::write_fake_executable(bin.path(), "codex",
                              "exec '" + *test::kNode + "' '" + ORVANE_SOURCE_DIR + "/tests/fake-tools/tool.mjs' codex \"$@\"\n");
  test::StubRelay relay;

  ASSERT_EQ(use_codex(kGoodKey).exit_status, 0);
  // Point the profile at the stub relay before verify, so the single request below lands there.
  point_codex_at(relay.base_url());
  CliRun passed = run_cli({"verify", "codex"});
  EXPECT_EQ(passed.exit_status, 0) << passed.out << passed.err;
  EXPECT_TRUE(passed.out.starts_with("Codex CLI：验证通过（")) << passed.out;
  // The reply is the sum the question asked for.
  EXPECT_TRUE(std::regex_search(passed.out, std::regex("回复：\n  [0-9]+\n"))) << passed.out;
  // Exactly one request reached the relay, and it carried the good key and the model that the
  // profile chose.
  ASSERT_EQ(relay.seen().size(), 1u);
  EXPECT_EQ(relay.seen()[0].key, kGoodKey);
  EXPECT_EQ(relay.seen()[0].model, "gpt-5.5");

  // The second use leaves a newer history entry that holds the wrong key.
  CliRun rewritten = use_codex(kWrongKey);
  ASSERT_EQ(rewritten.exit_status, 0) << rewritten.err;
  point_codex_at(relay.base_url());
  CliRun refused = run_cli({"verify", "codex"});
  // Exit 3 means verify ran but the relay refused the key. It is not a failure to run.
  EXPECT_EQ(refused.exit_status, 3) << refused.out << refused.err;
  EXPECT_TRUE(refused.out.starts_with("Codex CLI：验证未通过，密钥无效（")) << refused.out;
  CliRun all = run_cli({"verify", "--all", "--json"});
  EXPECT_EQ(all.exit_status, 3) << all.err;
  const json answers = json::parse(all.out);
  // --all reports only installed tools, and the only one installed is the fake codex on PATH.
  EXPECT_EQ(answers.size(), 1u) << all.out;  // only Codex is installed here
  EXPECT_EQ(answers["codex"]["ok"], false);

  // The history: the two profiles, newest first; its diff masks the keys.
  CliRun history = run_cli({"history", "codex"});
  ASSERT_EQ(history.exit_status, 0) << history.err;
  EXPECT_LE(widest_line(history.out), 80u) << history.out;
  const json entries = json::parse(run_cli({"history", "codex", "--json"}).out);
  ASSERT_EQ(entries.size(), 2u);
  // Each id from the JSON listing must also appear in the plain listing.
  for (const json& entry : entries) EXPECT_NE(history.out.find(entry["id"].get<std::string>()), std::string::npos);
  const std::string newest = entries[0]["id"], oldest = entries[1]["id"];
  CliRun diff = run_cli({"diff", newest});
  ASSERT_EQ(diff.exit_status, 0) << diff.err;
  EXPECT_NE(diff.out.find(codex_file("auth.json").string()), std::string::npos) << diff.out;
  // A line starting with "-" and one starting with "+" show that the diff has removed and added
  // lines.
  EXPECT_NE(diff.out.find("\n-"), std::string::npos) << diff.out;
  EXPECT_NE(diff.out.find("\n+"), std::string::npos) << diff.out;

  // Undo by tool: its newest change. The test moved the relay in config.toml since, so only --force
  // goes ahead; then the good key is back.
  CliRun stopped = run_cli({"undo", "codex"});
  // Exit 1 without --force, because config.toml changed after the profile was written. auth.json
  // still holds the wrong key afterwards.
  EXPECT_EQ(stopped.exit_status, 1);
  EXPECT_NE(stopped.err.find("请加 --force 再运行一次"), std::string::npos) << stopped.err;
  EXPECT_NE(read_text(codex_file("auth.json")).find(kWrongKey), std::string::npos);
  CliRun forced = run_cli({"undo", "codex", "--force"});
  EXPECT_EQ(forced.exit_status, 0) << forced.err;
  EXPECT_NE(read_text(codex_file("auth.json")).find(kGoodKey), std::string::npos);
  // Undo by entry: as before the first profile.
  CliRun undone = run_cli({"undo", oldest});
  EXPECT_EQ(undone.exit_status, 0) << undone.err;
  EXPECT_FALSE(fs::exists(codex_file("auth.json")));

  // No run's stdout or stderr may show either key, including the failing ones.
  for (const CliRun& run : {passed, refused, all, history, diff, undone, stopped, forced})
    for (const char* key : {kGoodKey, kWrongKey}) {
      EXPECT_EQ(run.out.find(key), std::string::npos) << run.out;
      EXPECT_EQ(run.err.find(key), std::string::npos) << run.err;
    }
}

// An empty err checks only the exit status. verify cursor gives 3, not 1, because verifying a tool
// that is not installed counts as "not OK".
TEST_F(CliHeadless, ExitCodesOfFailuresAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int exit_status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"undo", "cursor"}, 1, "Cursor 没有可以撤销的改动\n"},
      {{"diff", "0-none"}, 1, "找不到该历史记录\n"},
      {{"launch", "trae"}, 1, "未检测到安装，请先安装\n"},
      {{"verify", "cursor"}, 3, ""},
      {{"verify", "nosuch"}, 2, "没有这个工具：nosuch（orvane-cli verify --help 查看用法）\n"},
      {{"install"}, 2, "缺少工具名（orvane-cli install --help 查看用法）\n"},
      {{"history", "--json=1"}, 2, "--json 不带值（orvane-cli history --help 查看用法）\n"},
      {{"models", "--fix"}, 2, "不认识的选项：--fix（orvane-cli models --help 查看用法）\n"},
  };
  for (const Case& c : cases) {
    CliRun run = run_cli(c.args);
    EXPECT_EQ(run.exit_status, c.exit_status) << c.args[0] << " " << run.err;
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
  }
}

TEST_F(CliHeadless, DoctorReportsThenFixesAVariableInAStartUpFile) {
  // The second line of this start-up file exports a variable that overrides the relay. The PATH
  // line must not be reported.
  write(".bashrc", "export PATH=$PATH:/opt/bin\nexport OPENAI_BASE_URL=http://127.0.0.1:9/v1\n");
  CliRun found = run_cli({"doctor"});
  EXPECT_EQ(found.exit_status, 3) << found.out << found.err;
  EXPECT_NE(found.out.find("发现 1 个问题：\n[严重] 环境变量 OPENAI_BASE_URL 会覆盖中转配置\n"), std::string::npos)
      << found.out;
  EXPECT_NE(found.out.find("可以自动修复（--fix：清除）"), std::string::npos) << found.out;
  EXPECT_LE(widest_line(found.out), 80u) << found.out;
  CliRun as_json = run_cli({"doctor", "--json"});
  EXPECT_EQ(as_json.exit_status, 3);
  // The JSON form lists each problem by id, and it has the same exit status 3.
  EXPECT_EQ(json::parse(as_json.out)[0]["id"], "env:OPENAI_BASE_URL");

  CliRun fixed = run_cli({"doctor", "--fix"});
  EXPECT_EQ(fixed.exit_status, 0) << fixed.out << fixed.err;
  EXPECT_TRUE(fixed.out.starts_with("已修复：环境变量 OPENAI_BASE_URL 会覆盖中转配置。")) << fixed.out;
  EXPECT_TRUE(fixed.out.ends_with("问题都已解决。\n")) << fixed.out;
  // --fix comments the line out rather than deleting it.
  EXPECT_NE(read_text(home.path() / ".bashrc").find("# export OPENAI_BASE_URL"), std::string::npos)
      << read_text(home.path() / ".bashrc");
  CliRun clean = run_cli({"doctor"});
  EXPECT_EQ(clean.exit_status, 0) << clean.out;
  EXPECT_EQ(clean.out, "没有发现问题。\n");
}

TEST_F(CliHeadless, InstallRunsHereWithAStandInNpm) {
  const fs::path args_file = tmp.path() / "npm-args";
  const fs::path npm = home.path() / ".local/bin";  // the install script puts it first on PATH
  test::write_fake_executable(npm, "npm", "echo \"$@\" > '" + args_file.string() + "'\necho npm-says-added\n");
  CliRun done = run_cli({"install", "codex"});
  EXPECT_EQ(done.exit_status, 0) << done.out << done.err;
  EXPECT_EQ(read_text(args_file), "install -g @openai/codex@latest --registry https://registry.npmmirror.com\n");
  EXPECT_NE(done.out.find("正在安装：Codex CLI"), std::string::npos) << done.out;
  EXPECT_NE(done.out.find("npm-says-added"), std::string::npos) << done.out;
  EXPECT_TRUE(done.out.ends_with("Codex CLI 安装完成。\n")) << done.out;
  // When run here, the install does not print the message about closing the window.
  EXPECT_EQ(done.out.find("关闭本窗口"), std::string::npos) << done.out;
  CliRun as_json = run_cli({"install", "codex", "--json"});
  // With --json, stdout holds only the result, "true".
  EXPECT_EQ(as_json.out, "true\n");  // the install's own lines go to stderr
  EXPECT_NE(as_json.err.find("npm-says-added"), std::string::npos) << as_json.err;

  test::write_fake_executable(npm, "npm", "echo 'npm ERR! network' >&2\nexit 7\n");
  CliRun failed = run_cli({"install", "codex"});
  EXPECT_EQ(failed.exit_status, 1);
  EXPECT_TRUE(failed.err.ends_with("安装没有完成（退出码 7）\n")) << failed.err;
  // No install script is left behind.
  EXPECT_TRUE(fs::is_empty(runtime.path())) << runtime.path();
}

// Without a terminal but with a display and a terminal program, the install opens a new window, as the
// app does.
TEST_F(CliHeadless, WithADisplayAndNoTerminalTheInstallOpensAWindow) {
  test::TempDir log;
  // The recording fake writes its arguments, one per line, into the log folder.
  test::write_recording_fake(bin.path(), "x-terminal-emulator", log.path());
  set("DISPLAY", ":99");
  CliRun done = run_cli({"install", "codex"});
  EXPECT_EQ(done.exit_status, 0) << done.err;
  EXPECT_EQ(done.out, "已在新的终端窗口里开始安装 Codex CLI。\n");
  // Waits for the file, because the fake terminal writes it on its own schedule, apart from the
  // CLI run.
  auto args = test::wait_for_file(log.path() / "x-terminal-emulator.args");
  ASSERT_TRUE(args);
  EXPECT_TRUE(args->starts_with("-e\nbash\n")) << *args;
  // The last argument is the path of the generated install script. Per the prefix check it follows
  // -e and bash, and the script also ends in the user's shell.
  const fs::path script = test::split_at(*args).back();
  EXPECT_NE(read_text(script).find("npm install -g @openai/codex@latest"), std::string::npos);
  EXPECT_NE(read_text(script).find("exec $SHELL"), std::string::npos);
}

TEST_F(CliHeadless, LaunchBecomesTheToolWithTheOverridingVariablesGone) {
  set("OPENAI_BASE_URL", "http://127.0.0.1:9/v1");
  set("OPENAI_API_KEY", "sk-users-own-shell-key");
  const fs::path seen = tmp.path() / "seen";
  test::write_fake_executable(bin.path(), "codex",
                              "echo \"$$|${OPENAI_BASE_URL-unset}|${OPENAI_API_KEY-unset}|$*\" > '" + seen.string() +
                                  "'\nexit 5\n");
  // stdin is /dev/null, so launch sees no terminal.
  test::CliChild child({"launch", "codex"}, "/dev/null");
  // The pid is taken before waiting, so it can be compared with $$ in the fake tool.
  const pid_t pid = child.pid();
  CliRun run = child.wait();
  EXPECT_EQ(run.exit_status, 5) << run.err;  // the tool's own exit status: it took this process's place
  // $$ equals the pid of the CLI process, so launch exec'd the tool in place. Both overriding
  // variables were removed, and no arguments were passed.
  EXPECT_EQ(read_text(seen), std::to_string(pid) + "|unset|unset|\n");
}

TEST_F(CliHeadless, StatusFitsEightyColumnsAndJsonIsTheTablesAnswer) {
  // A 70-character folder name makes the codex path too long for an 80-column table.
  const fs::path deep = bin.path() / std::string(70, 'd');
  test::write_fake_executable(deep, "codex", "echo codex-cli 0.41.0\n");
  test::write_fake_executable(home.path() / ".local/bin", "claude", "echo '2.1.3 (Claude Code)'\n");
  set("PATH", deep.string() + ":" + bin.path().string());
  CliRun status = run_cli({"status"});
  ASSERT_EQ(status.exit_status, 0) << status.err;
  EXPECT_LE(widest_line(status.out), 80u) << status.out;
  EXPECT_NE(status.out.find("Codex CLI"), std::string::npos);
  EXPECT_NE(status.out.find("codex-cli 0.41.0"), std::string::npos) << status.out;
  // The path is shortened from the front: an ellipsis, then the end of the d's, then /codex.
  EXPECT_TRUE(std::regex_search(status.out, std::regex("…d+/codex\n"))) << status.out;  // the path's end is kept
  EXPECT_EQ(status.out.find("\033["), std::string::npos);  // no colour off a terminal

  // --json prints what `orvane-cli COMMAND` prints for the command behind the subcommand.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> same = {
      {{"status", "--json"}, {"get_tool_runtime_state"}},
      {{"env", "--json"}, {"check_environments"}},
      {{"history", "--json"}, {"list_config_history"}},
      {{"doctor", "codex", "--json"}, {"diagnose", R"({"toolId":"codex"})"}},
  };
  // Each subcommand with --json must print, byte for byte, what its raw command name prints, and
  // that output must not be empty.
  for (const auto& [typed, table] : same) {
    CliRun a = run_cli(typed), b = run_cli(table);
    EXPECT_EQ(a.out, b.out) << typed[0];
    EXPECT_FALSE(a.out.empty()) << typed[0];
  }
}

TEST_F(CliHeadless, OnATerminalColourFollowsNoColorAndTablesFitItsWidth) {
  test::write_fake_executable(home.path() / ".local/bin", "codex", "echo codex-cli 0.41.0\n");
  struct Case {
    const char* no_colour;
    unsigned short columns;
  };
  // Covers NO_COLOR empty and set at 60 columns, plus a 120-column terminal with colour on.
  for (const Case& c : {Case{"", 60}, Case{"1", 60}, Case{"", 120}}) {
    set("NO_COLOR", c.no_colour);
    test::CliTerminal terminal({"status"}, c.columns);
    ASSERT_EQ(terminal.finish(), 0) << terminal.shown();
    // Colour sequences and the terminal's carriage returns are stripped before widths are
    // measured.
    const std::string shown =
        std::regex_replace(terminal.shown(), std::regex("\033\\[[0-9;]*m|\r"), "");
    // Escape sequences appear only when NO_COLOR is empty.
    EXPECT_EQ(terminal.shown().find("\033[") != std::string::npos, *c.no_colour == '\0') << c.no_colour;
    EXPECT_LE(widest_line(shown), c.columns) << shown;
    // At 120 columns the path fits whole and shows the home folder as "~".
    if (c.columns == 120) {
      EXPECT_NE(shown.find("~/.local/bin/codex\n"), std::string::npos) << shown;  // the home folder as "~"
    }
  }
}

}  // namespace
}  // namespace orvane
