// orvane-dev-harness --port N [--dist DIR]: serves the interface on 127.0.0.1 and answers the page's
// bridge calls over HTTP with the same dispatcher as the window. For browser tests; not shipped.
// Its first stdout line is the address to open; it carries a random token, and every request must
// present it (query `token`, header `X-Orvane-Token`, or the cookie the first page load sets) and name
// the harness's own address as its Host and, when it has one, its Origin (so another web page open in
// the same browser cannot call it, nor a name that merely resolves to 127.0.0.1).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include <httplib.h>

#include "gated_server.h"
#include "page_bridge.h"
#include "platform/broken_pipe.h"
#include "shell/app_config.h"
#include "shell/assets.h"
#include "shell/bridge.h"
#include "shell/csp.h"
#include "shell/mime.h"

namespace fs = std::filesystem;
using namespace orvane;

namespace {

constexpr const char* cookie_name = "orvane_token";

// save_saved_keys carries every remembered key (each tool and route) as one JSON text: a few hundred
// bytes per key, some tens of KiB at most. 1 MiB leaves ample room and still bounds what one request
// can make the harness hold.
constexpr std::size_t body_limit = 1024 * 1024;

std::optional<std::string> random_token() {
  std::ifstream random("/dev/urandom", std::ios::binary);
  unsigned char bytes[16];
  if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return std::nullopt;
  std::string token;
  for (unsigned char b : bytes) {
    const char* hex = "0123456789abcdef";
    token += hex[b >> 4];
    token += hex[b & 15];
  }
  return token;
}

std::string cookie_value(const httplib::Request& req) {
  const std::string cookies = req.get_header_value("Cookie");
  const std::string prefix = std::string(cookie_name) + "=";
  std::size_t pos = 0;
  while (pos < cookies.size()) {
    std::size_t end = cookies.find(';', pos);
    if (end == std::string::npos) end = cookies.size();
    std::string part = cookies.substr(pos, end - pos);
    part.erase(0, part.find_first_not_of(' '));
    if (part.starts_with(prefix)) return part.substr(prefix.size());
    pos = end + 1;
  }
  return {};
}

// Puts the bridge script in front of every other script of the entry page.
std::string with_page_bridge(std::string html) {
  const std::string tag = std::string("<script src=\"") + harness::page_bridge_path + "\"></script>";
  std::size_t at = html.find("<script");
  if (at == std::string::npos) at = html.find("</head>");
  if (at == std::string::npos) return tag + html;
  html.insert(at, tag);
  return html;
}

// A file of the interface: from DIST when given (read afresh on every request), else embedded.
std::optional<std::string> interface_file(const std::optional<fs::path>& dist, const std::string& path) {
  if (dist) {
    std::string relative = path.substr(0, path.find_first_of("?#"));
    if (relative.empty() || relative == "/") relative = shell::entry_page;
    std::error_code ec;
    fs::path file = fs::weakly_canonical(*dist / relative.substr(1), ec);
    auto [root_end, file_it] = std::mismatch(dist->begin(), dist->end(), file.begin(), file.end());
    if (ec || root_end != dist->end() || !fs::is_regular_file(file)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  const shell::EmbeddedFile* file = shell::find_file(shell::embedded_files(), path);
  if (!file) return std::nullopt;
  auto content = shell::decompress(*file);
  if (!content) return std::nullopt;
  return *content;
}

}  // namespace

int main(int argc, char** argv) {
  platform::survive_broken_pipes();
  std::optional<int> port;
  std::optional<fs::path> dist;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (arg == "--dist" && i + 1 < argc) {
      dist = fs::weakly_canonical(fs::absolute(argv[++i]));
    } else {
      port.reset();
      break;
    }
  }
  if (!port || *port < 0 || *port > 65535) {
    std::cerr << "用法: orvane-dev-harness --port N [--dist 目录]\n";
    return 2;
  }
  if (dist && !fs::is_regular_file(*dist / "index.html")) {
    std::cerr << "界面目录里没有 index.html: " << dist->string() << "\n";
    return 2;
  }
  const auto token = random_token();
  if (!token) {
    std::cerr << "无法生成访问令牌\n";
    return 1;
  }

  harness::GatedServer server;
  const int bound = server.bind_loopback(*port);
  if (bound <= 0) {
    std::cerr << "无法监听 127.0.0.1:" << *port << "\n";
    return 1;
  }
  const std::string own_host = "127.0.0.1:" + std::to_string(bound);
  std::mutex main_thread;  // "now" commands run one at a time, as on the window's main thread

  server.set_payload_max_length(body_limit);
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    const bool own_address =
        req.get_header_value("Host") == own_host &&
        (!req.has_header("Origin") || req.get_header_value("Origin") == "http://" + own_host);
    const bool ok = req.get_param_value("token") == *token || req.get_header_value("X-Orvane-Token") == *token ||
                    cookie_value(req) == *token;
    if (own_address && ok) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 403;
    res.set_content(own_address ? "缺少或错误的访问令牌" : "不允许的来源", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });

  // Read through a content reader, so the same limit holds whatever type the body claims (httplib's own
  // body reading caps form-encoded bodies at a fixed 8 KiB).
  server.Post(harness::call_path, [&](const httplib::Request&, httplib::Response& res,
                                      const httplib::ContentReader& read_body) {
    std::string body;
    const bool whole = read_body([&](const char* data, size_t length) {
      if (body.size() + length > body_limit) return false;
      body.append(data, length);
      return true;
    });
    if (!whole) {
      res.status = 413;
      res.set_content("请求内容过大", "text/plain; charset=utf-8");
      return;
    }
    shell::Routed routed = shell::route_message_text(body);
    Value answer;
    if (auto* known = std::get_if<shell::Answer>(&routed)) {
      answer = known->envelope;
    } else if (auto* window = std::get_if<shell::WindowCall>(&routed)) {
      answer = shell::envelope(shell::headless_window_answer(window->op));
    } else {
      auto& call = std::get<shell::CommandCall>(routed);
      if (call.command->runs == Runs::pool) {
        answer = shell::run_call(call);
      } else {
        std::lock_guard lock(main_thread);
        answer = shell::run_call(call);
      }
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(answer.dump(-1, ' ', false, Value::error_handler_t::replace), "application/json");
  });

  server.Get(harness::page_bridge_path, [](const httplib::Request&, httplib::Response& res) {
    res.set_content(harness::page_bridge_script, "text/javascript; charset=utf-8");
  });

  server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    auto content = interface_file(dist, req.path);
    if (!content) {
      res.status = 404;
      res.set_content("没有这个文件: " + req.path, "text/plain; charset=utf-8");
      return;
    }
    std::string type(shell::mime_type(req.path));
    if (req.path == "/" || req.path == shell::entry_page) {
      *content = with_page_bridge(std::move(*content));
      type = shell::mime_type(shell::entry_page);
      // The cookie lets the page's own requests (scripts, styles, bridge calls) carry the token.
      res.set_header("Set-Cookie", std::string(cookie_name) + "=" + *token + "; Path=/; HttpOnly; SameSite=Strict");
    }
    res.set_header("Content-Security-Policy", shell::content_security_policy());
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::move(*content), type);
  });

  std::cout << "http://" << own_host << "/?token=" << *token << std::endl;
  // Connections that present the token are served before any other.
  server.serve([&](std::string_view head) { return head.find(*token) != std::string_view::npos; });
  return 0;
}
