// Verification against fake tools (tests/fake-tools/tool.mjs under Node.js): each reads the files the
// writers wrote the way the real tool does and calls a stub relay on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>
#include <tuple>

#include <nlohmann/json.hpp>

#include "actions/verify.h"
#include "actions/verify_forms.h"
#include "catalogue/probe.h"
#include "profiles/writers.h"
#include "support/fixtures.h"
#include "support/stub_relay.h"
#include "support/profile_home.h"

// Declared for posix_spawn below, so the spawned command line inherits the fixture's PATH, TMPDIR
// and overridden variables.
extern char** environ;

namespace orvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test::kGoodKey;
using test::kWrongKey;
using test::Seen;
using test::StubRelay;

// A fake tool: the catalogue id, the command name written onto PATH, and the model the profile
// names by default and the relay must see.
struct ToolFake {
  std::string id, command;
  std::string model;
};

const std::vector<ToolFake> kTools = {
    {"claude", "claude", "claude-sonnet-4-6"},
    {"codex", "codex", "gpt-5.5"},
    {"gemini", "gemini", "gemini-2.5-pro"},
    {"qwencode", "qwen", "qwen3-coder-plus"},
    {"opencode", "opencode", "gpt-5.5"},
    {"openclaw", "openclaw", "gpt-5.5"},
    {"codebuddy", "codebuddy", "gpt-5.5"},
    {"zeroclaw", "zeroclaw", "gpt-5.5"},
    {"picoclaw", "picoclaw", "gpt-5.5"},
    {"nanobot", "nanobot", "gpt-5.5"},
    {"aider", "aider", "gpt-5.5"},
    {"kimicode", "kimi", "gpt-5.5"},
    {"copilot", "copilot", "gpt-5.5"},
    {"kilo", "kilo", "gpt-5.5"},
    {"piagent", "pi", "claude-sonnet-4-6"},
    {"cline", "cline", "gpt-5.5"},
    {"continuecli", "cn", "gpt-5.5"},
    {"droid", "droid", "claude-sonnet-4-6"},
    {"qodercli", "qodercli", "gpt-5.5"},
};

// Linear search by exact id; an unknown id throws, so a typo in a test fails loudly instead of
// installing nothing.
const ToolFake& fake_of(const std::string& id) {
  for (const ToolFake& t : kTools)
    if (t.id == id) return t;
  throw std::logic_error("no fake for " + id);
}

// Whether the process has ended (gone, or a zombie waiting for its new parent).
bool ended(pid_t pid) {
  // A missing or unreadable /proc entry means the process is gone, so true.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The state letter follows the command name in parentheses, and the name may itself contain ')',
  // hence rfind. For "123 (sleep) Z 1 …", close is 10 and line[12] is 'Z'.
  auto close = line.rfind(')');
  // Any state other than zombie, such as S or R, means still running.
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Each test gets a fresh profile home, a bin folder that is the whole PATH, and its own TMPDIR.
// Scratch-folder cleanup shows as an empty tmp. A tool without a fake on PATH is not installed.
// ScopedEnv members restore the environment when the test ends.
class Verify : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::kNode) GTEST_SKIP() << "Node.js is not on PATH; the fake tools need it";
  }

  // The fake tool `id` on the PATH, and its profile written for `base_url` with `key` and `model`.
  void install(const std::string& id) {
    // The script execs Node on the shared fake with the tool id first and forwards the tool's own
    // arguments, so one fake serves every tool.
    test::write_fake_executable(
        bin.path(), fake_of(id).command,
        "exec '" + *test::kNode + "' '" + ORVANE_SOURCE_DIR + "/tests/fake-tools/tool.mjs' " + id + " \"$@\"\n");
  }
  void configure(const std::string& id, const std::string& base_url, const std::string& key,
                 std::string model = "") {
    // An empty model falls back to the tool's default in kTools, which EveryFakeTool then expects
    // at the relay.
    if (model.empty()) model = fake_of(id).model;
    ASSERT_TRUE(write_profile(id, base_url, key, model)) << id;
  }

  test::ProfileHome home;
  test::TempDir bin, tmp;
  // PATH holds only bin, so scripts below call setsid and sleep by absolute path.
  test::ScopedEnv path{"PATH", bin.path().string()};
  test::ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
  // The user's own variables that would send each tool elsewhere: the run must remove them.
  test::ScopedEnv openai_base{"OPENAI_BASE_URL", "http://127.0.0.1:9/v1"};
  test::ScopedEnv anthropic_base{"ANTHROPIC_BASE_URL", "http://127.0.0.1:9"};
  test::ScopedEnv gemini_key{"GEMINI_API_KEY", "user-own-gemini-key"};
};

TEST_F(Verify, EveryFakeToolAnswersThroughTheFilesOrvaneWrote) {
  StubRelay relay;
  std::size_t answering = 0;
  for (const ToolFake& tool : kTools) {
    SCOPED_TRACE(tool.id);
    if (tool.id == "qodercli") continue;  // signs in first: below
    // One relay serves every tool, so the final count equal to answering shows each tool sent
    // exactly one request.
    ++answering;
    install(tool.id);
    configure(tool.id, relay.base_url(), kGoodKey);
    auto result = verify_tool(tool.id);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok) << to_json(*result).dump();
    // The sum the relay worked out, and nothing else.
    ASSERT_FALSE(relay.replies().empty());
    // The relay computes the sum, so its reply is three or four digits, and the result's reply
    // must be exactly that single line.
    EXPECT_TRUE(std::regex_match(relay.replies().back(), std::regex("[0-9]{3,4}")));
    EXPECT_EQ(result->reply, std::vector<std::string>{relay.replies().back()});
    EXPECT_EQ(result->reason, std::nullopt);
    EXPECT_TRUE(result->last_lines.empty());
    ASSERT_FALSE(relay.seen().empty());
    const Seen seen = relay.seen().back();
    EXPECT_EQ(seen.key, kGoodKey);
    EXPECT_EQ(seen.model, tool.model);
    // Gemini addresses models under /v1beta/models/; every other fake calls a /v1/ path.
    EXPECT_TRUE(seen.path.starts_with(tool.id == "gemini" ? "/v1beta/models/" : "/v1/")) << seen.path;
  }
  EXPECT_EQ(relay.seen().size(), answering);
  // Every run's scratch folder is gone.
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST_F(Verify, QoderCliSaysItNeedsAQoderSignIn) {
  StubRelay relay;
  install("qodercli");
  configure("qodercli", relay.base_url(), kGoodKey);
  auto result = verify_tool("qodercli");
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->ok);
  EXPECT_EQ(result->reason, "Qoder CLI 需要先登录 Qoder 账号：在终端运行 qodercli，输入 /login 登录后再验证");
  // Nothing reached the relay, so the sign-in reason is given without the tool making a request.
  EXPECT_TRUE(relay.seen().empty());
}

// mode goes to the fake as FAKE_TOOL_MODE: "leaky" makes it print the key, and "newer" makes it
// read a different configuration key. closed_relay points the base URL at a loopback port with no
// listener.
struct FailureCase {
  std::string name, tool, mode, key, model;
  bool closed_relay;
  std::string reason;
};

TEST_F(Verify, EachFailureComesOutWithItsReasonAndTheToolsLastLinesWithoutTheKey) {
  StubRelay relay;
  const std::vector<FailureCase> cases = {
      {"wrong key, quoted back by the relay", "codex", "", kWrongKey, "", false, "密钥无效"},
      {"wrong key, printed by the tool itself", "claude", "leaky", kWrongKey, "", false, "密钥无效"},
      {"a key of no known shape, printed by the tool itself", "zeroclaw", "leaky", "plainWrongKey77", "",
       false, "密钥无效"},
      {"unknown model", "qwencode", "", kGoodKey, "no-such-model", false, "模型不存在"},
      {"unknown model in the path", "gemini", "", kGoodKey, "no-gemini", false, "模型不存在"},
      {"nothing listens at the base URL", "opencode", "", kGoodKey, "", true, "连不上中转"},
      {"a version that reads another key calls the vendor", "codex", "newer", kGoodKey, "", false,
       "工具没有读取 Orvane 写的配置"},
      {"a version that reads another key asks for a login", "gemini", "newer", kGoodKey, "", false,
       "工具没有读取 Orvane 写的配置"},
      {"wrong key over the Anthropic Messages API", "droid", "", kWrongKey, "", false, "密钥无效"},
  };
  // Taken once; each case that needs a refused connection uses this port.
  const int closed = test::closed_loopback_port();
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    install(c.tool);
    configure(c.tool,
              c.closed_relay ? "http://127.0.0.1:" + std::to_string(closed) + "/v1" : relay.base_url(), c.key,
              c.model);
    test::ScopedEnv mode("FAKE_TOOL_MODE", c.mode);
    auto result = verify_tool(c.tool);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->reason, c.reason) << to_json(*result).dump();
    EXPECT_FALSE(result->last_lines.empty());
    const std::string answer = to_json(*result).dump();
    // The key must be absent from the whole JSON even when the tool printed it, so last_lines and
    // the relay's words carry no copy of it.
    EXPECT_EQ(answer.find(c.key), std::string::npos) << answer;
  }
}

// A stand-in that starts a daemon (a session of its own, TERM ignored), writes its pid, and hangs with TERM
// ignored too.
void install_hanging_tool_with_daemon(const fs::path& bin, const fs::path& pidfile) {
  // trap '' TERM makes the tool ignore TERM. setsid puts the daemon in its own session, outside
  // the tool's process group. The inner $$ is the daemon's pid, because exec keeps it for sleep.
  // The tool prints one line and loops forever.
  test::write_fake_executable(bin, "openclaw",
                              "trap '' TERM\n"
                              "/usr/bin/setsid /bin/sh -c 'echo $$ > " + pidfile.string() + "; exec /bin/sleep 60' &\n"
                              "echo 'Thinking…'\n"
                              "while :; do /bin/sleep 1; done\n");
}

pid_t pid_written_to(const fs::path& pidfile) {
  // Polls up to 500 times at 20 ms, about 10 seconds. It waits for the trailing newline so a
  // half-written pid is never parsed, and returns 0 if none appears; callers assert the pid is
  // positive.
  for (int i = 0; i < 500; ++i) {
    if (auto text = test::read_file(pidfile); text && !text->empty() && text->back() == '\n')
      return static_cast<pid_t>(std::atoi(text->c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

TEST_F(Verify, AHungToolEndsAtTheLimitWithItsDaemonAndTheScratchFolderGone) {
  const fs::path pidfile = bin.path() / "daemon.pid";
  install_hanging_tool_with_daemon(bin.path(), pidfile);
  // A one-second limit. The run must report a timeout after at least that long, keep the one
  // printed line, and end even the daemon that ignores TERM.
  auto result = verify_tool("openclaw", 1);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->ok);
  EXPECT_EQ(result->reason, "超时");
  EXPECT_GE(result->seconds, 1.0);
  EXPECT_EQ(result->last_lines, std::vector<std::string>{"Thinking…"});
  const pid_t daemon = pid_written_to(pidfile);
  ASSERT_GT(daemon, 0);
  EXPECT_TRUE(ended(daemon)) << "the daemon is still running";
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST_F(Verify, ASignalToTheCommandLineEndsTheRunAndRemovesTheScratchFolderFirst) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const fs::path pidfile = bin.path() / "daemon.pid";
    // Removes the previous iteration's pid file, so the wait below sees the new daemon and not the
    // old one.
    fs::remove(pidfile);
    install_hanging_tool_with_daemon(bin.path(), pidfile);
    const std::string cli = std::string(ORVANE_BINARY_DIR) + "/orvane-cli";
    char* argv[] = {const_cast<char*>(cli.c_str()), const_cast<char*>("verify"), const_cast<char*>("openclaw"),
                    nullptr};
    pid_t pid = 0;
    // posix_spawn takes a non-const argv, hence the const_casts above. The returned pid is the
    // command line itself, which then gets the signal.
    ASSERT_EQ(posix_spawn(&pid, cli.c_str(), nullptr, nullptr, argv, environ), 0);
    const pid_t daemon = pid_written_to(pidfile);
    ASSERT_GT(daemon, 0);
    // The daemon has written its pid, so the tool is running and its scratch folder must exist
    // before the signal.
    EXPECT_FALSE(fs::is_empty(tmp.path()));  // the run's scratch folder
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The command line must end by the same signal, not by a normal exit, after ending the daemon
    // and emptying the scratch folder.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(ended(daemon)) << "the daemon is still running";
    EXPECT_TRUE(fs::is_empty(tmp.path()));
  }
}

// What the window does when told to end: the verification in progress ends what its tool started and
// removes its scratch folder, and the window waits for that.
TEST_F(Verify, StoppedVerificationsEndTheirToolsAndAreWaitedFor) {
  const fs::path pidfile = bin.path() / "daemon.pid";
  install_hanging_tool_with_daemon(bin.path(), pidfile);
  std::optional<std::expected<VerifyResult, std::string>> result;
  // Runs with a 60-second limit, so only stop_verifications can end it within the waits below.
  // result is written by the thread and read only after join.
  std::thread running([&] { result = verify_tool("openclaw", 60); });
  const pid_t daemon = pid_written_to(pidfile);
  // While the tool still runs, a 10 ms wait must report that verifications are still in progress.
  EXPECT_FALSE(wait_for_verifications(std::chrono::milliseconds(10)));
  stop_verifications();
  // After the stop, the wait must succeed with the scratch folder already removed, before the
  // thread is joined.
  EXPECT_TRUE(wait_for_verifications(std::chrono::seconds(10)));
  EXPECT_TRUE(fs::is_empty(tmp.path()));
  running.join();
  ASSERT_GT(daemon, 0);
  EXPECT_TRUE(ended(daemon)) << "the daemon is still running";
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->reason, "验证已中断");
}

// In echo mode the fake prints the prompt and exits 0. The reply keeps that line, but the run
// fails because the line is not the sum.
TEST_F(Verify, AToolThatOnlyRepeatsThePromptAndEndsWellDoesNotPass) {
  StubRelay relay;
  install("codex");
  configure("codex", relay.base_url(), kGoodKey);
  test::ScopedEnv mode("FAKE_TOOL_MODE", "echo");
  auto result = verify_tool("codex");
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->ok);
  EXPECT_EQ(result->reason, "没有收到预期的回答");
  ASSERT_EQ(result->reply.size(), 1u);
  EXPECT_TRUE(result->reply[0].starts_with("Add ")) << result->reply[0];
}

// answer is the word passed to StubRelay::answer_with; "refused" instead points the base URL at
// the closed port.
struct RelayAnswer {
  std::string tool, answer, reason, message;  // message: the relay's words the result carries
};

// Every way a relay fails ends with its own reason in seconds, a few requests at most: each tool's own
// retries are off for the run, or the first failure it prints ends the run. Each tool meets two answers.
TEST_F(Verify, EachRelayFailureEndsWithItsReasonInSecondsAfterAFewRequests) {
  const std::vector<RelayAnswer> cases = {
      {"claude", "401", "密钥无效", "无效的令牌"},
      {"claude", "403", "密钥无效", "该令牌已被禁用"},
      {"codex", "503", "中转服务出错", "当前没有可用的上游服务"},
      {"codex", "refused", "连不上中转", ""},
      {"gemini", "429", "请求过于频繁或额度不足", "当前分组上游负载已饱和，请稍后再试"},
      {"gemini", "500", "中转服务出错", "上游服务内部错误"},
      {"qwencode", "model", "模型不存在", "does not exist"},
      {"qwencode", "429", "请求过于频繁或额度不足", "当前分组上游负载已饱和，请稍后再试"},
      {"opencode", "503", "中转服务出错", "当前没有可用的上游服务"},
      {"opencode", "401", "密钥无效", "无效的令牌"},
      // OpenClaw names the status before the relay's words: the run ends there.
      {"openclaw", "429", "请求过于频繁或额度不足", ""},
      {"openclaw", "model", "模型不存在", ""},
  };
  const int closed = test::closed_loopback_port();
  for (const RelayAnswer& c : cases) {
    const std::string& tool = c.tool;
    SCOPED_TRACE(tool + " " + c.answer);
    // A fresh relay per case, so seen() counts only this case's requests.
    StubRelay relay;
    relay.answer_with(c.answer);
    install(tool);
    configure(tool, c.answer == "refused" ? "http://127.0.0.1:" + std::to_string(closed) + "/v1" : relay.base_url(),
              kGoodKey);
    auto result = verify_tool(tool, 30);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->reason, c.reason) << to_json(*result).dump();
    // With a 30-second limit, finishing under 15 seconds after at most 6 requests shows the tool
    // did not retry at length.
    EXPECT_LT(result->seconds, 15.0);
    EXPECT_LE(relay.seen().size(), 6u);
    if (c.answer != "refused") {
      // The refused case cannot reach the relay, so it may show zero requests.
      EXPECT_GE(relay.seen().size(), 1u);
    }
    if (c.message.empty()) {
      EXPECT_EQ(result->server_message, std::nullopt);
    } else {
      ASSERT_TRUE(result->server_message) << to_json(*result).dump();
      // A substring match, since the carried words may keep a status or prefix around the relay's
      // text.
      EXPECT_NE(result->server_message->find(c.message), std::string::npos) << *result->server_message;
    }
  }
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST_F(Verify, ARelayThatNeverAnswersIsATimeout) {
  StubRelay relay;
  relay.answer_with("hang");
  install("codebuddy");
  configure("codebuddy", relay.base_url(), kGoodKey);
  // The relay never replies, so the 5-second limit ends the run after exactly one request.
  auto result = verify_tool("codebuddy", 5);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->reason, "超时");
  EXPECT_GE(result->seconds, 5.0);
  EXPECT_EQ(relay.seen().size(), 1u);
}

// Retry overrides appear only when the configuration parses and names a provider id that can go
// unquoted into a -c key path. The built-in provider, a dotted id and broken TOML get none.
TEST(VerifyFormTest, CodexRetriesAreTurnedOffForTheProviderTheConfigurationNames) {
  test::ProfileHome home;
  struct Case {
    std::string config;
    std::vector<std::string> retry_args;
  };
  const std::vector<Case> cases = {
      {"model = \"gpt-5.5\"\nmodel_provider = \"ov\"\n",
       {"-c", "model_providers.ov.request_max_retries=0", "-c", "model_providers.ov.stream_max_retries=0"}},
      {"model = \"gpt-5.5\"\n", {}},                           // the built-in provider keeps its own
      {"model_provider = \"my.provider\"\n", {}},              // would need quoting
      {"model_provider = \"ov\"\nnot toml [\n", {}},           // does not parse
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    home.write(".codex/config.toml", c.config);
    auto form = verify_form("codex", home.path());
    ASSERT_TRUE(form);
    // Only arguments before the "{prompt}" placeholder are scanned for overrides.
    const auto prompt = std::find(form->args.begin(), form->args.end(), "{prompt}");
    ASSERT_NE(prompt, form->args.end());
    std::vector<std::string> retry_args;
    for (auto it = form->args.begin(); it != prompt; ++it)
      if (it->find("max_retries") != std::string::npos) retry_args.insert(retry_args.end(), {*(it - 1), *it});
    EXPECT_EQ(retry_args, c.retry_args);
  }
}

TEST_F(Verify, ToolsThatCannotBeRunAnswerWithoutStartingAnything) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"picoclaw", "未安装"},  // no fake on PATH
      {"vscode", "该工具不支持自动验证"},
      {"claudedesktop", "该工具不支持自动验证"},
      // Tools that cannot be pointed at the relay, or cannot answer one prompt, say why.
      {"cursorcli",
       "Cursor CLI 只连 Cursor 自己的服务，无法接入澄岚中转，也无法填写自定义接口；请用 Cursor "
       "账号登录使用。"},
      {"crush", "接入后启动 Crush，在模型菜单里选「ov」下的模型；Crush 无法自动验证。"},
  };
  for (const auto& [tool, reason] : cases) {
    SCOPED_TRACE(tool);
    auto result = verify_tool(tool);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->reason, reason);
    // A run that starts nothing still gives the full JSON shape: zero seconds, empty arrays and a
    // null serverMessage.
    EXPECT_EQ(to_json(*result), Value::parse(R"({"ok":false,"seconds":0.0,"reply":[],"reason":")" + reason +
                                             R"(","serverMessage":null,"lastLines":[]})"));
  }
  // Ids match exactly, so a capitalised id is an error rather than a result.
  EXPECT_EQ(verify_tool("Claude").error(), "不支持的工具");
}

// No profile is written, so the fake claude prints its login line, which maps to the configuration
// not being read.
TEST_F(Verify, WithoutAnyProfileClaudeAsksForALogin) {
  install("claude");
  auto result = verify_tool("claude");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->reason, "工具没有读取 Orvane 写的配置");
  EXPECT_EQ(result->last_lines, std::vector<std::string>{"Not logged in · Please run /login"});
}

TEST_F(Verify, TheCommandLineTellsPassOrWhyNotAndExitsZeroOnlyOnAPass) {
  StubRelay relay;
  install("codex");
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {kGoodKey, 0, "Codex CLI：验证通过（"},
      {kWrongKey, 3, "Codex CLI：验证未通过，密钥无效（"},  // 3: the thing checked is not OK
  };
  for (const auto& [key, exit_status, first_line] : cases) {
    SCOPED_TRACE(key);
    configure("codex", relay.base_url(), key);
    auto run = run_with_time_limit({std::string(ORVANE_BINARY_DIR) + "/orvane-cli", "verify", "codex"}, 60);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->exit_status, exit_status) << run->out << run->err;
    EXPECT_TRUE(run->out.starts_with(first_line)) << run->out;
    // A pass shows the reply indented under its heading. A failure shows the relay's words and
    // then the tool's last output.
    const std::regex shown(exit_status == 0 ? "回复：\n  [0-9]+\n" : "接口返回：.*\n工具最后的输出：\n");
    EXPECT_TRUE(std::regex_search(run->out, shown)) << run->out;
    // The key is never printed, on a pass or a failure.
    EXPECT_EQ(run->out.find(key), std::string::npos) << run->out;
  }
}

}  // namespace
}  // namespace orvane
