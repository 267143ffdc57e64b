// `orvane-cli mcp …` in a scratch HOME: a server added with its key taken from the environment is written
// into the tools' own files, switched on and off per tool, tested and removed; the key never shows in the
// output, the errors or the listing; wrong command lines exit 2, failures 1, a server that cannot be
// reached 3.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/write_lock.h"
#include "catalogue/probe.h"
#include "support/cli_session.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::CliRun;
using test::run_cli;

constexpr const char* kSecret = "sk-mcp-secret-value-0042-7f3e9a";  // longer than any word an error repeats

struct CliMcp : ::testing::Test, test::HeadlessPlace {
  std::string read_text(const fs::path& relative) const {
    return test::read_file(home.path() / relative).value_or("<missing>");
  }
  void expect_no_secret(const CliRun& run, const std::string& what) const {
    EXPECT_EQ(run.out.find(kSecret), std::string::npos) << what << "\n" << run.out;
    EXPECT_EQ(run.err.find(kSecret), std::string::npos) << what << "\n" << run.err;
  }
};

TEST_F(CliMcp, AddSwitchTestAndRemoveThroughTheToolsFiles) {
  if (!test::kNode) GTEST_SKIP() << "Node.js is not on PATH; the test server needs it";
  set("ORV_MCP_KEY", kSecret);
  CliRun added = run_cli({"mcp", "add", "probe", "--command", *test::kNode, "--arg", test::kMcpTestServer, "--env",
                          "ORV_MCP_KEY", "--tool", "claude", "--tool", "continuecli"});
  ASSERT_EQ(added.exit_status, 0) << added.err;
  EXPECT_EQ(added.out, "已添加 MCP 服务 probe，已为 Claude Code、Continue CLI 开启。\n");
  expect_no_secret(added, "add");
  // The key reached the files, from the environment and not from the command line.
  const json claude = json::parse(read_text(".claude.json"));
  EXPECT_EQ(claude["mcpServers"]["probe"]["env"]["ORV_MCP_KEY"], kSecret);
  EXPECT_NE(read_text(".continue/config.yaml").find("name: probe"), std::string::npos);

  CliRun on = run_cli({"mcp", "on", "probe", "codex", "piagent"});
  ASSERT_EQ(on.exit_status, 0) << on.err;
  EXPECT_EQ(on.out, "已为 Codex CLI 开启 probe。\n已为 Pi 开启 probe。\n");
  EXPECT_NE(read_text(".codex/config.toml").find("[mcp_servers.probe]"), std::string::npos);
  CliRun off = run_cli({"mcp", "off", "probe", "claude"});
  ASSERT_EQ(off.exit_status, 0) << off.err;
  EXPECT_FALSE(json::parse(read_text(".claude.json"))["mcpServers"].contains("probe"));

  // The tools in the catalogue's order.
  CliRun listed = run_cli({"mcp", "list"});
  ASSERT_EQ(listed.exit_status, 0) << listed.err;
  EXPECT_NE(listed.out.find("Codex CLI、Pi、Continue CLI"), std::string::npos) << listed.out;
  expect_no_secret(listed, "list");
  CliRun as_json = run_cli({"mcp", "list", "--json"});
  ASSERT_EQ(as_json.exit_status, 0) << as_json.err;
  const json servers = json::parse(as_json.out)["servers"];
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0]["tools"], json({"codex", "piagent", "continuecli"}));
  expect_no_secret(as_json, "list --json");

  CliRun tested = run_cli({"mcp", "test", "probe"});
  EXPECT_EQ(tested.exit_status, 0) << tested.err;
  EXPECT_TRUE(tested.out.starts_with("连接成功")) << tested.out;
  EXPECT_NE(tested.out.find("echo"), std::string::npos) << tested.out;

  CliRun removed = run_cli({"mcp", "remove", "probe"});
  ASSERT_EQ(removed.exit_status, 0) << removed.err;
  EXPECT_EQ(read_text(".codex/config.toml").find("probe"), std::string::npos);
  EXPECT_EQ(read_text(".continue/config.yaml").find("probe"), std::string::npos);
  EXPECT_EQ(read_text(".pi/agent/mcp.json").find("probe"), std::string::npos);
}

TEST_F(CliMcp, ExitCodesAndTextsNeverRepeatASecret) {
  const std::string header = std::string("Authorization: Bearer ") + kSecret;
  const std::string env = std::string("TOKEN=") + kSecret;
  ASSERT_EQ(run_cli({"mcp", "add", "web", "--url", "http://127.0.0.1:9/mcp", "--header", header}).exit_status, 0);
  struct Case {
    std::vector<std::string> args;
    int exit_status;
    std::string err;  // empty: any text, as long as it holds no secret
  };
  const std::vector<Case> cases = {
      {{"mcp", "add", "x", "--url", "https://e.example/mcp", "--env", env}, 2,
       "--env 只用于 --command（orvane-cli mcp add --help 查看用法）\n"},
      {{"mcp", "add", "x", "--command", "npx", "--header", header}, 2,
       "--header 只用于 --url（orvane-cli mcp add --help 查看用法）\n"},
      {{"mcp", "add", "x", "--command", "npx", "--url", "https://e.example/mcp"}, 2,
       "--command 和 --url 只能选一个（orvane-cli mcp add --help 查看用法）\n"},
      {{"mcp", "add", "x"}, 2, "请用 --command 给出启动命令，或用 --url 给出服务地址（orvane-cli mcp add --help 查看用法）\n"},
      {{"mcp", "add", "x", "--command", "npx", "--env", kSecret}, 2, "当前环境里没有变量（orvane-cli mcp add --help 查看用法）\n"},
      {{"mcp", "add", "x", "--command", "npx", "--tool", kSecret}, 2, "没有这个工具（orvane-cli mcp add --help 查看用法）\n"},
      {{"mcp", "add", "web", "--command", "npx", "--env", env}, 1, "已有名为 web 的 MCP 服务\n"},
      {{"mcp", "add", "bad name", "--command", "npx", "--env", env}, 1, ""},
      {{"mcp", "add", "x", "--url", "https://e.example/sse", "--sse", "--header", header, "--tool", "piagent"}, 1,
       "Pi 不支持远程（SSE）的 MCP 服务\n"},
      {{"mcp", "on", "web"}, 2, "缺少工具名（orvane-cli mcp on --help 查看用法）\n"},
      {{"mcp", "on", "web", "nosuch"}, 2, "没有这个工具：nosuch（orvane-cli mcp on --help 查看用法）\n"},
      {{"mcp", "on", "nothere", "claude"}, 1, "找不到名为 nothere 的 MCP 服务\n"},
      {{"mcp", "off", "web", "cursorcli"}, 1, "Cursor CLI 不支持由 Orvane 管理 MCP 服务\n"},
      {{"mcp", "remove"}, 2, "缺少 MCP 服务名称（orvane-cli mcp remove --help 查看用法）\n"},
      {{"mcp", "test", "nothere"}, 1, ""},
      {{"mcp", "test", "web"}, 3, ""},
      {{"mcp", "nosuch"}, 2, "没有这个子命令：nosuch（orvane-cli mcp --help 查看用法）\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + (c.args.size() > 2 ? c.args[2] : ""));
    CliRun run = run_cli(c.args);
    EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
    expect_no_secret(run, "");
  }
  // Nothing of the refused lines was kept, and the listing masks the header.
  CliRun listed = run_cli({"mcp", "list", "--json"});
  ASSERT_EQ(listed.exit_status, 0);
  EXPECT_EQ(json::parse(listed.out)["servers"].size(), 1u);
  expect_no_secret(listed, "list");
}

// A server that exits at once, or closes its input and stays, is reported as ended (exit 3, with a
// reason): writing into its closed input never ends orvane-cli by SIGPIPE, however the race goes.
TEST_F(CliMcp, AServerThatStopsReadingIsReportedAsEnded) {
  ASSERT_EQ(run_cli({"mcp", "add", "quits", "--command", "/bin/sh", "--arg", "-c", "--arg", "exit 0"}).exit_status, 0);
  ASSERT_EQ(run_cli({"mcp", "add", "deaf", "--command", "/bin/sh", "--arg", "-c", "--arg", "exec 0<&-; exec sleep 1"})
                .exit_status,
            0);
  for (int round = 0; round < 15; ++round)
    for (const std::string name : {"quits", "deaf"}) {
      SCOPED_TRACE(name + " round " + std::to_string(round));
      CliRun run = run_cli({"mcp", "test", name});
      ASSERT_EQ(run.exit_status, 3) << run.out << run.err;
      EXPECT_NE((run.out + run.err).find("/bin/sh 在回应 initialize 之前就退出了"), std::string::npos) << run.out << run.err;
    }
}

TEST_F(CliMcp, CompletionAndHelpKnowTheGroup) {
  CliRun bash = run_cli({"completion", "bash"});
  ASSERT_EQ(bash.exit_status, 0);
  for (const char* word : {"'mcp add'", "'mcp on'", "--header", "--tool"})
    EXPECT_NE(bash.out.find(word), std::string::npos) << word;
  CliRun help = run_cli({"mcp", "add", "--help"});
  ASSERT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("orvane-cli mcp add files --command npx"), std::string::npos) << help.out;
}

// Changes run one at a time across processes: eight `mcp add` at once, twice over, leave every server in
// the list and in every tool's file.
TEST_F(CliMcp, ParallelChangesLoseNothing) {
  std::vector<std::string> names;
  for (int round = 0; round < 2; ++round) {
    std::vector<std::unique_ptr<test::CliChild>> children;
    for (int i = 0; i < 8; ++i) {
      names.push_back("s" + std::to_string(round) + std::to_string(i));
      children.push_back(std::make_unique<test::CliChild>(
          std::vector<std::string>{"mcp", "add", names.back(), "--command", "uvx", "--arg", names.back(), "--tool",
                                   "claude", "--tool", "codex"},
          "/dev/null"));
    }
    for (auto& child : children) {
      CliRun run = child->wait();
      EXPECT_EQ(run.exit_status, 0) << run.err;
    }
  }
  const json listed = json::parse(run_cli({"mcp", "list", "--json"}).out)["servers"];
  const json claude = json::parse(read_text(".claude.json"))["mcpServers"];
  const std::string codex = read_text(".codex/config.toml");
  EXPECT_EQ(listed.size(), names.size()) << listed.dump();
  for (const std::string& name : names) {
    EXPECT_TRUE(claude.contains(name)) << name;
    EXPECT_NE(codex.find("[mcp_servers." + name + "]"), std::string::npos) << name;
  }
}

// A change that cannot get its turn in time says so and changes nothing.
TEST_F(CliMcp, AChangeThatWaitsTooLongFailsWithoutWriting) {
  auto held = WriteLock::acquire();
  ASSERT_TRUE(held) << held.error();
  CliRun run = run_cli({"mcp", "add", "late", "--command", "uvx", "--tool", "claude"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "另一个操作正在修改 MCP 服务，请稍后再试\n");
  EXPECT_FALSE(fs::exists(home.path() / ".claude.json"));
}

}  // namespace
}  // namespace orvane
