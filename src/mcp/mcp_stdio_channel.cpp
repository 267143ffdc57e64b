// The stdio transport: one JSON-RPC message per line on the program's standard input and output.
#include "catalogue/probe.h"
#include "mcp/mcp_channel.h"
#include "platform/piped_child.h"

namespace orvane {
namespace {

// The last few lines the program wrote to its standard error, for a failure text.
std::string error_tail(platform::PipedChild& child) {
  std::string text = lossy_utf8(child.error_output());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) return "";
  std::size_t start = text.size();
  for (int lines = 0; lines < 5 && start > 0; ++lines) {
    std::size_t lf = text.rfind('\n', start - 1);
    start = lf == std::string::npos ? 0 : lf;
    if (lf == std::string::npos) break;
  }
  std::string tail = text.substr(start == 0 ? 0 : start + 1);
  if (tail.size() > 800) tail = "…" + tail.substr(tail.size() - 800);
  return "\n" + tail;
}

class StdioChannel : public McpChannel {
 public:
  StdioChannel(platform::PipedChild child, std::string command) : child_(std::move(child)), command_(std::move(command)) {}

  std::expected<Json, std::string> request(const Json& message, McpDeadline deadline) override {
    const std::string method = message.value("method", "");
    // A server that closed its input has ended for this test, whether or not its process is gone yet.
    const auto ended = [&] {
      const bool late = std::chrono::steady_clock::now() >= deadline;
      return std::unexpected((late ? "等待 " + method + " 的回应超时" : command_ + " 在回应 " + method + " 之前就退出了") +
                             error_tail(child_));
    };
    if (!send(message, deadline)) return ended();
    while (true) {
      std::optional<std::string> line = child_.read_line(deadline);
      if (!line) return ended();
      std::optional<Json> reply = parse_json(*line);
      if (!reply || !reply->is_object()) continue;  // servers may log to standard output
      if (reply->contains("method")) {
        if (reply->contains("id")) (void)send(unsupported_reply(*reply), deadline);
        continue;
      }
      if (reply->value("id", Json()) == message["id"]) return std::move(*reply);
    }
  }

  std::expected<void, std::string> notify(const Json& message, McpDeadline deadline) override {
    return send(message, deadline);
  }

  void close(McpDeadline) override {
    child_.end();
  }

 private:
  std::expected<void, std::string> send(const Json& message, McpDeadline deadline) {
    if (child_.write(message.dump() + "\n", deadline)) return {};
    return std::unexpected(command_ + " 已退出，无法发送消息" + error_tail(child_));
  }

  platform::PipedChild child_;
  std::string command_;
};

}  // namespace

std::expected<std::unique_ptr<McpChannel>, std::string> open_stdio_channel(const McpServer& server) {
  std::vector<std::string> argv{server.command};
  argv.insert(argv.end(), server.args.begin(), server.args.end());
  RunOptions options{.new_session = true};  // the server cannot reach a terminal Orvane runs in
  for (const auto& [name, value] : server.env) options.set_vars.emplace_back(name, value);
  auto child = platform::PipedChild::start(argv, options);
  if (!child) return std::unexpected("无法启动 " + server.command + "：" + child.error());
  return std::make_unique<StdioChannel>(std::move(*child), server.command);
}

}  // namespace orvane
