// Verification against fake tools (tests/fake-tools/tool.mjs under Node.js): each reads the files the
// writers wrote the way the real tool does and calls a stub relay on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <thread>
#include <tuple>

#include <nlohmann/json.hpp>

#include "actions/verify.h"
#include "catalogue/probe.h"
#include "profiles/writers.h"
#include "support/fixtures.h"
#include "support/stub_relay.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test::kGoodKey;
using test::kWrongKey;
using test::Seen;
using test::StubRelay;

// A loopback port where nothing listens: one the system just handed out and took back.
int closed_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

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
};

const ToolFake& fake_of(const std::string& id) {
  for (const ToolFake& t : kTools)
    if (t.id == id) return t;
  throw std::logic_error("no fake for " + id);
}

// Whether the process has ended (gone, or a zombie waiting for its new parent).
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

class Verify : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!node) GTEST_SKIP() << "Node.js is not on PATH; the fake tools need it";
  }

  // The fake tool `id` on the PATH, and its profile written for `base_url` with `key` and `model`.
  void install(const std::string& id) {
    test::write_fake_executable(
        bin.path(), fake_of(id).command,
        "exec '" + *node + "' '" + ORVANE_SOURCE_DIR + "/tests/fake-tools/tool.mjs' " + id + " \"$@\"\n");
  }
  void configure(const std::string& id, const std::string& base_url, const std::string& key,
                 std::string model = "") {
    if (model.empty()) model = fake_of(id).model;
    ASSERT_TRUE(write_profile(id, base_url, key, model)) << id;
  }

  // Looked up before PATH below is narrowed to the fake tools.
  std::optional<std::string> node = search_path("node");
  test::ProfileHome home;
  test::TempDir bin, tmp;
  test::ScopedEnv path{"PATH", bin.path().string()};
  test::ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
  // The user's own variables that would send each tool elsewhere: the run must remove them.
  test::ScopedEnv openai_base{"OPENAI_BASE_URL", "http://127.0.0.1:9/v1"};
  test::ScopedEnv anthropic_base{"ANTHROPIC_BASE_URL", "http://127.0.0.1:9"};
  test::ScopedEnv gemini_key{"GEMINI_API_KEY", "user-own-gemini-key"};
};

TEST_F(Verify, EveryFakeToolAnswersThroughTheFilesOrvaneWrote) {
  StubRelay relay;
  for (const ToolFake& tool : kTools) {
    SCOPED_TRACE(tool.id);
    install(tool.id);
    configure(tool.id, relay.base_url(), kGoodKey);
    auto result = verify_tool(tool.id);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok) << to_json(*result).dump();
    EXPECT_EQ(result->reply, std::vector<std::string>{"PONG"});
    EXPECT_EQ(result->reason, std::nullopt);
    EXPECT_TRUE(result->last_lines.empty());
    ASSERT_FALSE(relay.seen().empty());
    const Seen seen = relay.seen().back();
    EXPECT_EQ(seen.key, kGoodKey);
    EXPECT_EQ(seen.model, tool.model);
    EXPECT_TRUE(seen.path.starts_with(tool.id == "gemini" ? "/v1beta/models/" : "/v1/")) << seen.path;
  }
  EXPECT_EQ(relay.seen().size(), kTools.size());
  // Every run's scratch folder is gone.
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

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
      {"unknown model", "qwencode", "", kGoodKey, "no-such-model", false, "模型不存在"},
      {"unknown model in the path", "gemini", "", kGoodKey, "no-gemini", false, "模型不存在"},
      {"nothing listens at the base URL", "opencode", "", kGoodKey, "", true, "连不上中转"},
      {"a version that reads another key calls the vendor", "codex", "newer", kGoodKey, "", false,
       "工具没有读取 Orvane 写的配置"},
      {"a version that reads another key asks for a login", "gemini", "newer", kGoodKey, "", false,
       "工具没有读取 Orvane 写的配置"},
  };
  const int closed = closed_port();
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
    EXPECT_EQ(answer.find(c.key), std::string::npos) << answer;
  }
}

TEST_F(Verify, AHungToolEndsAtTheLimitWithNothingLeftRunning) {
  // It starts a helper, then never answers; both stay in its process group.
  const fs::path pids = tmp.path() / "pids";
  test::write_fake_executable(
      bin.path(), "openclaw",
      "/bin/sleep 60 &\necho \"$$ $!\" > '" + pids.string() + "'\necho 'Thinking…'\nwait\n");
  auto result = verify_tool("openclaw", 1);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->ok);
  EXPECT_EQ(result->reason, "超时");
  EXPECT_GE(result->seconds, 1.0);
  EXPECT_EQ(result->last_lines, std::vector<std::string>{"Thinking…"});
  auto text = test::read_file(pids);
  ASSERT_TRUE(text);
  pid_t tool = 0, child = 0;
  ASSERT_EQ(std::sscanf(text->c_str(), "%d %d", &tool, &child), 2);
  EXPECT_TRUE(ended(tool));
  for (int i = 0; i < 100 && !ended(child); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(ended(child)) << "the tool's child is still running";
}

TEST_F(Verify, ToolsThatCannotBeRunAnswerWithoutStartingAnything) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"picoclaw", "未安装"},  // no fake on PATH
      {"vscode", "该工具不支持自动验证"},
      {"claudedesktop", "该工具不支持自动验证"},
  };
  for (const auto& [tool, reason] : cases) {
    SCOPED_TRACE(tool);
    auto result = verify_tool(tool);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->reason, reason);
    EXPECT_EQ(to_json(*result), Value::parse(R"({"ok":false,"seconds":0.0,"reply":[],"reason":")" + reason +
                                             R"(","lastLines":[]})"));
  }
  EXPECT_EQ(verify_tool("Claude").error(), "不支持的工具");
}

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
      {kWrongKey, 1, "Codex CLI：验证未通过，密钥无效（"},
  };
  for (const auto& [key, exit_status, first_line] : cases) {
    SCOPED_TRACE(key);
    configure("codex", relay.base_url(), key);
    auto run = run_with_time_limit({std::string(ORVANE_BINARY_DIR) + "/orvane-cli", "verify", "codex"}, 60);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->exit_status, exit_status) << run->out << run->err;
    EXPECT_TRUE(run->out.starts_with(first_line)) << run->out;
    EXPECT_NE(run->out.find(exit_status == 0 ? "回复：\n  PONG\n" : "工具最后的输出：\n"), std::string::npos)
        << run->out;
    EXPECT_EQ(run->out.find(key), std::string::npos) << run->out;
  }
}

}  // namespace
}  // namespace orvane
