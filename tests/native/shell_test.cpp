#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <string>
#include <vector>

#include "app/settings.h"
#include "shell/assets.h"
#include "shell/bridge.h"
#include "shell/csp.h"
#include "shell/mime.h"
#include "shell/window_ops.h"

namespace orvane::shell {
namespace {

TEST(Csp, DirectivesAndSourcesInOrder) {
  // Exact string, so both the order of directives and the order of sources within each directive
  // are fixed.
  EXPECT_EQ(content_security_policy(),
            "default-src 'self'; img-src 'self' data: https: http: asset: orvane://app; font-src 'self' data:; "
            "script-src 'self'; style-src 'self' 'unsafe-inline'; connect-src 'self' ipc: https: http:");
}

TEST(Csp, ConnectSrcAllowsTheRelayOrigin) {
  // The page's key test and model list talk to the relay directly.
  const std::string relay = settings::relay_base_url;
  // The scheme with its colon, such as https: for an https relay, is what connect-src must list.
  const std::string scheme = relay.substr(0, relay.find(':') + 1);
  // Only the first connect-src directive is checked; the test returns as soon as it is found.
  for (const CspDirective& d : csp_directives()) {
    if (d.name != "connect-src") continue;
    EXPECT_NE(std::find(d.sources.begin(), d.sources.end(), scheme), d.sources.end()) << relay;
    return;
  }
  FAIL() << "no connect-src";
}

TEST(Mime, ByExtension) {
  // Extensions match regardless of case (.CSS gives text/css), and a path without an extension
  // falls back to application/octet-stream.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-1a.js", "text/javascript"},
      {"/assets/style.CSS", "text/css"},
      {"/fonts/x.woff2", "font/woff2"},
      {"/icons/tools/claude.svg", "image/svg+xml"},
      {"/brand/logo.png", "image/png"},
      {"/noextension", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(mime_type(path), type) << path;
}

std::string brotli(const std::string& data) {
  // The buffer is the encoder's worst-case bound plus some slack. size goes in as the capacity and
  // comes back as the compressed length.
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, data.size(),
                                    reinterpret_cast<const uint8_t*>(data.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

TEST(EmbeddedFiles, FindsByAbsolutePathAndDecompresses) {
  const std::string page = "<!doctype html><title>页面</title>";
  const std::string script = std::string(5000, 'x') + "console.log('端')";
  const std::string page_br = brotli(page), script_br = brotli(script);
  auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
  // Each entry holds its path, the compressed bytes and their length, and the uncompressed size
  // that decompress checks against.
  const std::vector<EmbeddedFile> files = {
      {"/assets/a.js", bytes(script_br), script_br.size(), script.size()},
      {"/index.html", bytes(page_br), page_br.size(), page.size()},
  };
  // An empty path or / resolves to /index.html, and any query or fragment is cut off before
  // lookup.
  const std::pair<const char*, const char*> found[] = {
      {"/", "/index.html"}, {"", "/index.html"}, {"/index.html?x=1", "/index.html"},
      {"/assets/a.js#frag", "/assets/a.js"}, {"/assets/a.js", "/assets/a.js"},
  };
  for (const auto& [request, path] : found) {
    const EmbeddedFile* file = find_file(files, request);
    ASSERT_NE(file, nullptr) << request;
    EXPECT_EQ(file->path, path);
  }
  // Lookup is exact and case-sensitive: no prefix match, and no match without the leading slash.
  for (const char* missing : {"/assets/b.js", "/assets", "index.html", "/ASSETS/a.js"})
    EXPECT_EQ(find_file(files, missing), nullptr) << missing;

  EXPECT_EQ(decompress(files[0]).value(), script);
  EXPECT_EQ(decompress(files[1]).value(), page);
  EmbeddedFile damaged = files[1];
  damaged.size += 1;  // the recorded size no longer matches
  // A wrong recorded size makes decompress fail, with the file's path in the message.
  EXPECT_EQ(decompress(damaged).error(), "界面文件损坏: /index.html");
}

TEST(WindowOps, OnlyTheAllowedOperations) {
  // Only these exact names parse; case matters, so Center is refused just like setTitle.
  for (const char* op : {"center", "close", "destroy", "hide", "maximize", "minimize", "startDragging",
                         "toggleMaximize", "unmaximize", "isMaximized", "innerSize", "scaleFactor"})
    EXPECT_TRUE(parse_window_op({{"op", op}})) << op;
  for (const char* op : {"setTitle", "setFullscreen", "setAlwaysOnTop", "setDecorations", "Center", ""}) {
    auto parsed = parse_window_op({{"op", op}});
    ASSERT_FALSE(parsed) << op;
    EXPECT_EQ(parsed.error(), std::string("不允许的窗口操作: ") + op);
  }
  // A missing or non-text op gets the argument-type error, not the refused-operation error.
  EXPECT_EQ(parse_window_op({{"op", 3}}).error(), "命令 window 的参数 op 缺失或类型错误（应为文本）");
  EXPECT_EQ(parse_window_op(nlohmann::json::object()).error(), "命令 window 的参数 op 缺失或类型错误（应为文本）");
}

TEST(WindowOps, SetSizeNeedsPositiveNumbers) {
  // A fractional size is truncated, so 680.4 becomes 680. A missing, string or negative dimension
  // is rejected with that argument named.
  auto ok = parse_window_op({{"op", "setSize"}, {"width", 1160}, {"height", 680.4}});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->width, 1160);
  EXPECT_EQ(ok->height, 680);
  EXPECT_EQ(parse_window_op({{"op", "setSize"}, {"height", 680}}).error(),
            "命令 window 的参数 width 缺失或类型错误（应为正数）");
  EXPECT_EQ(parse_window_op({{"op", "setSize"}, {"width", 900}, {"height", "680"}}).error(),
            "命令 window 的参数 height 缺失或类型错误（应为正数）");
  EXPECT_EQ(parse_window_op({{"op", "setSize"}, {"width", -5}, {"height", 680}}).error(),
            "命令 window 的参数 width 缺失或类型错误（应为正数）");
}

// echo_now runs at once and echoes its toolId. lookup knows only that exact name, so Echo_now is
// unknown.
CommandResult echo(const Args& a) { return Value{{"toolId", a.text("toolId")}}; }
const Command echo_now{"echo_now", {{"toolId", ArgType::text}}, Runs::now, echo};
const Command* lookup(std::string_view name) { return name == "echo_now" ? &echo_now : nullptr; }

TEST(Bridge, RoutesEveryMessageToOneAnswerOrCall) {
  struct Case {
    const char* message;
    const char* answer;  // the envelope when it is known at once; nullptr when something runs
  };
  // Malformed envelopes, unknown names, bad or missing arguments and refused window ops are
  // answered at once. Extra arguments are ignored, and a valid call, including the window command
  // that lookup doesn't know, is routed onward.
  const Case cases[] = {
      {R"("just text")", R"({"ok":false,"error":"桥接消息格式错误: 应为 {cmd, args} 对象"})"},
      {R"({"args":{}})", R"({"ok":false,"error":"桥接消息格式错误: 应为 {cmd, args} 对象"})"},
      {R"({"cmd":"Echo_now","args":{"toolId":"x"}})", R"({"ok":false,"error":"未知命令: Echo_now"})"},
      {R"({"cmd":"echo_now","args":{"toolId":7}})",
       R"({"ok":false,"error":"命令 echo_now 的参数 toolId 缺失或类型错误（应为文本）"})"},
      {R"({"cmd":"echo_now"})", R"({"ok":false,"error":"命令 echo_now 的参数 toolId 缺失或类型错误（应为文本）"})"},
      {R"({"cmd":"window","args":{"op":"setTitle"}})", R"({"ok":false,"error":"不允许的窗口操作: setTitle"})"},
      {R"({"cmd":"echo_now","args":{"toolId":"codex","extra":1}})", nullptr},
      {R"({"cmd":"window","args":{"op":"minimize"}})", nullptr},
  };
  for (const Case& c : cases) {
    Routed routed = route_message(nlohmann::json::parse(c.message), lookup);
    if (c.answer) {
      ASSERT_TRUE(std::holds_alternative<Answer>(routed)) << c.message;
      EXPECT_EQ(std::get<Answer>(routed).envelope.dump(), c.answer) << c.message;
    } else {
      EXPECT_FALSE(std::holds_alternative<Answer>(routed)) << c.message;
    }
  }
  Routed call = route_message(nlohmann::json::parse(R"({"cmd":"echo_now","args":{"toolId":"codex"}})"), lookup);
  // run_call wraps the command's value in an ok envelope.
  EXPECT_EQ(run_call(std::get<CommandCall>(call)).dump(), R"({"ok":true,"value":{"toolId":"codex"}})");
}

// A message nested 100,000 deep (about 200 KB) gets an answer like any malformed one; one within the limit
// every JSON Orvane reads has is routed as usual.
TEST(Bridge, DeeplyNestedMessageGetsAFailureAnswer) {
  // The extra argument is depth nested empty arrays, so only the nesting depth varies between
  // messages.
  const auto nested = [](std::size_t depth) {
    return R"({"cmd":"echo_now","args":{"toolId":"codex","extra":)" + std::string(depth, '[') +
           std::string(depth, ']') + "}}";
  };
  // 600 levels is already refused while 100 is routed, so the limit lies between the two;
  // truncated JSON gets the same answer as deep nesting.
  for (std::size_t depth : {100'000u, 80'000u, 600u}) {
    Routed routed = route_message_text(nested(depth), lookup);
    ASSERT_TRUE(std::holds_alternative<Answer>(routed)) << depth;
    EXPECT_EQ(std::get<Answer>(routed).envelope.dump(),
              R"({"ok":false,"error":"桥接消息不是有效的 JSON，或嵌套过深"})") << depth;
  }
  EXPECT_TRUE(std::holds_alternative<CommandCall>(route_message_text(nested(100), lookup)));
  EXPECT_TRUE(std::holds_alternative<Answer>(route_message_text(R"({"cmd":)", lookup)));
}

TEST(Bridge, FailureEnvelopeCarriesTheTextUnchanged) {
  // The error text goes into the envelope byte for byte, parentheses included.
  EXPECT_EQ(envelope(std::unexpected(std::string("写入失败: 权限不够 (os error 13)"))).dump(),
            R"j({"ok":false,"error":"写入失败: 权限不够 (os error 13)"})j");
  EXPECT_EQ(envelope(Value(true)).dump(), R"({"ok":true,"value":true})");
}

}  // namespace
}  // namespace orvane::shell
