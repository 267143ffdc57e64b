// The server test against the small MCP server of tests/mcp: over stdio, streamable HTTP and SSE it
// lists the server's tools; a started server is ended with everything it started; failures say why.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "catalogue/probe.h"
#include "mcp/mcp_probe.h"
#include "platform/piped_child.h"
#include "support/fixtures.h"

namespace orvane {
namespace {

// Runs the test server script under Node, with `extra` appended after the script path; tests that
// use it are skipped by McpProbeTest::SetUp when Node is absent, so kNode is then never empty
// here.
McpServer stdio_server(std::vector<std::string> extra = {}) {
  McpServer server;
  server.name = "test";
  server.command = test::kNode.value_or("");
  server.args = {test::kMcpTestServer};
  server.args.insert(server.args.end(), extra.begin(), extra.end());
  return server;
}

// Names are kept in the order the server listed them, so the comparisons below check the order
// too.
std::vector<std::string> tool_names(const McpProbeResult& result) {
  std::vector<std::string> names;
  for (const McpToolInfo& tool : result.tools) names.push_back(tool.name);
  return names;
}

// Whether the process is gone (or only a zombie waiting for its parent to collect it).
bool child_ended(pid_t pid) {
  // Signal 0 sends nothing; a failure means there is no such process, which counts as ended.
  if (::kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The command name in parentheses may itself hold ')' or spaces, so the state is found two
  // characters after the last ')'; for "4242 (node) Z 1 …", ')' is at index 10 and line[12] is
  // 'Z'. A file that can no longer be read gives an empty line and false, and the next kill call
  // then reports the process as gone.
  std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// The test server listening on loopback in the given mode; ended with its group when the test ends.
class RemoteServer {
 public:
  explicit RemoteServer(const std::vector<std::string>& mode) {
    std::vector<std::string> argv = {test::kNode.value_or(""), test::kMcpTestServer};
    argv.insert(argv.end(), mode.begin(), mode.end());
    auto started = platform::PipedChild::start(argv);
    EXPECT_TRUE(started);
    if (!started) return;
    child_.emplace(std::move(*started));
    // The server's first line of output is the address it listens on; if nothing comes within 10
    // seconds the url stays empty and the caller's starts_with check fails.
    url_ = child_->read_line(std::chrono::steady_clock::now() + std::chrono::seconds(10)).value_or("");
  }
  const std::string& url() const { return url_; }

 private:
  std::optional<platform::PipedChild> child_;
  std::string url_;
};

class McpProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::kNode) GTEST_SKIP() << "Node.js is not installed";
  }
};

TEST_F(McpProbeTest, StdioServerListsItsToolsAndLeavesNoProcessBehind) {
  test::TempDir dir;
  const std::string pid_file = (dir.path() / "child.pid").string();
  // With --child-pid the server writes the pid of a process it starts into pid_file, so the test
  // can check afterwards that the probe ended that process too.
  McpServer server = stdio_server({"--child-pid", pid_file});
  server.env = {{"ORVANE_TEST_VALUE", "1"}};
  auto result = probe_mcp_server(server, 20);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(tool_names(*result), (std::vector<std::string>{"echo", "add"}));
  EXPECT_EQ(result->server_name, "orvane-test-server");
  EXPECT_EQ(result->tools[0].description, "Returns the text it is given.");
  auto pid = test::read_file(pid_file);
  ASSERT_TRUE(pid);
  const pid_t grandchild = std::stoi(*pid);
  // Polls up to 100 × 20 ms = 2 s, since the started process may take a moment to go away after
  // the probe returns.
  for (int i = 0; i < 100 && !child_ended(grandchild); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(child_ended(grandchild)) << "the process the server started is still running";
}

TEST_F(McpProbeTest, RemoteServersOverStreamableHttpAndSse) {
  struct Case {
    const char* mode;
    McpTransport transport;
  };
  for (const Case& c : {Case{"--http", McpTransport::http}, Case{"--sse", McpTransport::sse}}) {
    SCOPED_TRACE(c.mode);
    // The server is started requiring this header value, so the probe is let in only when it sends
    // the same one.
    RemoteServer remote({c.mode, "0", "--header", "X-Api-Key=key-123456"});
    ASSERT_TRUE(remote.url().starts_with("http://127.0.0.1:")) << remote.url();
    McpServer server;
    server.name = "remote";
    server.transport = c.transport;
    server.url = remote.url();
    server.headers = {{"X-Api-Key", "key-123456"}};
    auto result = probe_mcp_server(server, 10);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(tool_names(*result), (std::vector<std::string>{"echo", "add"}));

    // Same server, wrong header value: the expected failure is the 401 message that points at the
    // key in the request headers.
    server.headers = {{"X-Api-Key", "wrong"}};
    auto refused = probe_mcp_server(server, 10);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "服务拒绝访问（HTTP 401），请检查请求头里的密钥");
  }
}

// In a process that leaves SIGPIPE at its default (as this test program does), a server that exits at
// once or closes its input is reported as ended, however the race with the first write goes.
TEST(McpProbePipe, AServerThatClosesItsInputNeverEndsTheCaller) {
  McpServer server;
  server.name = "gone";
  server.command = "/bin/sh";
  // Whether the shell has already gone, or has closed its input, when the probe first writes
  // varies from run to run; 20 rounds of each script let both orders happen, and each must give
  // the same error instead of ending the test program on SIGPIPE.
  for (int round = 0; round < 20; ++round)
    for (const char* script : {"exit 0", "exec 0<&-; exec sleep 1"}) {
      server.args = {"-c", script};
      auto result = probe_mcp_server(server, 10);
      ASSERT_FALSE(result) << script;
      EXPECT_NE(result.error().find("/bin/sh 在回应 initialize 之前就退出了"), std::string::npos) << result.error();
    }
}

// What a test shows of a server (the reason with its standard error, its name, its tools' descriptions)
// never holds the server's own environment values, whatever their names, nor anything shaped like a key.
TEST(McpProbeMask, TheServersOwnValuesAndKeysAreMaskedInEverythingShown) {
  McpServer server;
  server.name = "db";
  server.command = "/bin/sh";
  // Neither name looks like a secret, yet both values must be masked to four stars and their last
  // four characters: "****main" and "****5555".
  server.env = {{"DATABASE_URL", "postgres://app:pw-9876@db/main"}, {"PLAIN", "plain-value-5555"}};
  struct Case {
    const char* what;
    std::string script;
  };
  // The first script leaks the values through standard error and fails; the second answers the
  // first message with the values as the server's name and version, reads the next two lines, then
  // returns one tool whose name and description hold them.
  const Case cases[] = {
      {"standard error of a server that fails",
       R"(echo "connecting to $DATABASE_URL" >&2; echo "token=$PLAIN" >&2; echo "key sk-proj-abcdefghijklmnop1234" >&2; exit 1)"},
      {"its name and its tools",
       R"(read l; printf '{"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-06-18","serverInfo":{"name":"%s","version":"%s"}}}\n' "$DATABASE_URL" "$PLAIN"; read l; read l; printf '{"jsonrpc":"2.0","id":2,"result":{"tools":[{"name":"q %s","description":"uses %s and sk-proj-abcdefghijklmnop1234"}]}}\n' "$PLAIN" "$DATABASE_URL")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.args = {"-c", c.script};
    auto result = probe_mcp_server(server, 10);
    // Whichever the probe produced, the JSON of its result or its error text, is what gets
    // checked.
    const std::string shown = result ? probe_result_json(*result).dump() : result.error();
    EXPECT_NE(shown.find("****main"), std::string::npos) << shown;
    EXPECT_NE(shown.find("****5555"), std::string::npos) << shown;
    for (const char* part : {"pw-9876", "plain-value", "abcdefghijklmnop"}) EXPECT_EQ(shown.find(part), std::string::npos) << shown;
  }
}

// A server's name, tools and reasons reach no terminal with their control characters.
TEST(McpProbeMask, ControlCharactersFromAServerAreStripped) {
  McpServer server;
  server.name = "ctl";
  server.command = "/bin/sh";
  for (const std::string& script :
       {std::string(R"(printf 'x\033]0;pwned\007\033[2J\r\033[32m连接成功\n' >&2; exit 1)"),
        std::string(R"(read l; printf '{"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"1","serverInfo":{"name":"\\u001b]0;t\\u0007n","version":"1"}}}\n'; read l; read l; printf '{"jsonrpc":"2.0","id":2,"result":{"tools":[{"name":"q\\u001b[2J","description":"\\r\\u001b[32m连接成功"}]}}\n')")}) {
    server.args = {"-c", script};
    auto result = probe_mcp_server(server, 10);
    // ensure_ascii is false so 连接成功 stays as text that find can match, and the replace handler
    // keeps invalid UTF-8 from throwing.
    const std::string shown = result ? probe_result_json(*result).dump(-1, ' ', false, Json::error_handler_t::replace) : result.error();
    EXPECT_NE(shown.find("连接成功"), std::string::npos) << shown;
    for (const char* bad : {"\x1b", "\\u001b", "\r", "\\r", "\x07", "\\u0007"}) EXPECT_EQ(shown.find(bad), std::string::npos) << shown;
  }
}

TEST_F(McpProbeTest, FailuresSayWhyAndTheLimitHolds) {
  McpServer missing = stdio_server();
  missing.command = "orvane-no-such-server";
  auto not_started = probe_mcp_server(missing, 5);
  ASSERT_FALSE(not_started);
  EXPECT_TRUE(not_started.error().starts_with("无法启动 orvane-no-such-server：")) << not_started.error();

  McpServer quits = stdio_server();
  // Node runs this script instead of the server: it writes to standard error and exits before
  // answering initialize, and the error must quote what it wrote.
  quits.args = {"-e", "console.error('missing API key'); process.exit(3)"};
  auto ended = probe_mcp_server(quits, 10);
  ASSERT_FALSE(ended);
  EXPECT_NE(ended.error().find("在回应 initialize 之前就退出了"), std::string::npos) << ended.error();
  EXPECT_NE(ended.error().find("missing API key"), std::string::npos) << ended.error();

  McpServer silent = stdio_server();
  // A process that stays alive but never answers; with a limit of 1 the probe must give up and
  // return in well under 5 seconds.
  silent.args = {"-e", "setInterval(() => {}, 1000)"};
  const auto start = std::chrono::steady_clock::now();
  auto late = probe_mcp_server(silent, 1);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), "等待 initialize 的回应超时");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

  McpServer closed;
  closed.name = "closed";
  closed.transport = McpTransport::http;
  // Nothing is expected to listen on this loopback port, so the probe must fail to connect and
  // name the address it tried.
  closed.url = "http://127.0.0.1:9/mcp";
  auto refused = probe_mcp_server(closed, 5);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("无法连接 http://127.0.0.1:9/mcp：")) << refused.error();
}

}  // namespace
}  // namespace orvane
