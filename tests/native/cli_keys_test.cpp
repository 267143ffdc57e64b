// `orvane-cli use` gets its key from stdin, from a named variable or from a prompt that does not echo,
// never from the command line; the key shows up in no command line, output or error. Run headless: no
// display, no D-Bus session, so no key store (which the command line says once).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/cli_session.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::run_cli;

constexpr const char* kCliKey = "sk-cli-secret-7319462805";

struct CliKeys : ::testing::Test, test::HeadlessPlace {
  std::string auth() const { return test::read_file(home.path() / ".codex/auth.json").value_or("<missing>"); }
  std::string config() const { return test::read_file(home.path() / ".codex/config.toml").value_or("<missing>"); }
};

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(CliKeys, FromStdinAndFromANamedVariable) {
  const std::string key = kCliKey;
  CliRun from_stdin = run_cli({"use", "codex", "--key-stdin"}, key + "\n");
  ASSERT_EQ(from_stdin.exit_status, 0) << from_stdin.err;
  EXPECT_NE(auth().find("\"OPENAI_API_KEY\": \"" + key + "\""), std::string::npos) << auth();
  EXPECT_NE(config().find("model = \"gpt-5.5\""), std::string::npos) << config();
  EXPECT_EQ(from_stdin.out, "已为 Codex CLI 接入澄岚中转，模型 gpt-5.5。\n检查是否接通：orvane-cli verify codex\n");
  // No key store here: said once, and the key is still written.
  EXPECT_EQ(count_of(from_stdin.err, "系统密钥环不可用"), 1u) << from_stdin.err;

  set("ORVANE_TEST_KEY", key + "-env");
  CliRun from_env = run_cli({"use", "codex", "--official", "--model", "gpt-5.4", "--key-env", "ORVANE_TEST_KEY"});
  ASSERT_EQ(from_env.exit_status, 0) << from_env.err;
  EXPECT_NE(auth().find(key + "-env"), std::string::npos) << auth();
  EXPECT_NE(config().find("model = \"gpt-5.4\""), std::string::npos) << config();
  EXPECT_NE(config().find("https://api.openai.com/v1"), std::string::npos) << config();
  EXPECT_EQ(count_of(from_env.err, "系统密钥环不可用"), 1u) << from_env.err;

  for (const CliRun& run : {from_stdin, from_env}) {
    EXPECT_EQ(run.out.find(key), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find(key), std::string::npos) << run.err;
  }
}

TEST_F(CliKeys, WhileItHoldsTheKeyItsCommandLineHasNone) {
  // stdin is a pipe kept open after the key: the command has read the key and waits for the end.
  const fs::path fifo = tmp.path() / "key-pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // opened first, so the command's open does not wait
  ASSERT_GE(writer, 0);
  test::CliChild child({"use", "codex", "--key-stdin"}, fifo);
  const std::string line = std::string(kCliKey) + "\n";
  ASSERT_EQ(::write(writer, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  usleep(300 * 1000);
  const std::string cmdline = test::proc_cmdline(child.pid());
  EXPECT_NE(cmdline.find("--key-stdin"), std::string::npos) << cmdline;
  EXPECT_EQ(cmdline.find(kCliKey), std::string::npos) << cmdline;
  close(writer);
  CliRun run = child.wait();
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(auth().find(kCliKey), std::string::npos);
}

TEST_F(CliKeys, OnATerminalItAsksWithoutEcho) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"use", "codex"}, std::vector<std::string>{"use", "codex", "--key-stdin"}}) {
    SCOPED_TRACE(args.back());
    test::CliTerminal terminal(args);
    ASSERT_TRUE(terminal.wait_for("请输入 Codex CLI 的密钥（输入内容不显示）：")) << terminal.shown();
    terminal.type(kCliKey);
    EXPECT_EQ(test::proc_cmdline(terminal.pid()).find(kCliKey), std::string::npos);
    terminal.type("\n");
    EXPECT_EQ(terminal.finish(), 0) << terminal.shown();
    EXPECT_NE(terminal.shown().find("已为 Codex CLI 接入澄岚中转"), std::string::npos) << terminal.shown();
    EXPECT_EQ(terminal.shown().find(kCliKey), std::string::npos) << terminal.shown();
    EXPECT_NE(auth().find(kCliKey), std::string::npos) << auth();
    std::filesystem::remove(home.path() / ".codex/auth.json");
  }
}

TEST_F(CliKeys, AKeyOnTheCommandLineOrNoKeyAtAllIsAUsageError) {
  const std::string key = kCliKey;
  struct Case {
    std::vector<std::string> args;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{"use", "codex", key}, "密钥不能写在命令行上"},
      {{"use", "codex", "--key", key}, "密钥不能写在命令行上"},
      {{"use", "codex", "--key=" + key}, "密钥不能写在命令行上"},
      {{"use", "codex", "--key-env", key}, "--key-env 后面应是环境变量的名字"},
      {{"use", "codex", "--key-env", "ORVANE_UNSET_VARIABLE"}, "--key-env 指定的环境变量没有设置或为空"},
      {{"use", "codex"}, "没有可用的密钥：请用 --key-stdin"},
      {{"use", "codex", "--key-stdin"}, "标准输入里没有密钥"},
  };
  for (const Case& c : cases) {
    CliRun run = run_cli(c.args, c.args.back() == "--key-stdin" ? std::optional<std::string>("\n") : std::nullopt);
    EXPECT_EQ(run.exit_status, 2) << c.args.back();
    EXPECT_NE(run.err.find(c.text), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(key), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(auth(), "<missing>");
  }
}

}  // namespace
}  // namespace orvane
