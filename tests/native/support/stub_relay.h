// A relay on loopback for tests that run (fake) tools: it answers in each tool's request style and
// remembers what each request carried.
#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::test {

inline constexpr const char* kGoodKey = "sk-verify-good-1234567";
inline constexpr const char* kWrongKey = "sk-verify-wrong-7654321";

struct Seen {
  std::string path, key, model;
};

// Answers in each tool's request style. A key other than kGoodKey gets 401 with the key quoted back, as
// some vendors do; a model whose name starts with "no-" gets 404 model_not_found.
class StubRelay {
 public:
  StubRelay() {
    server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The socket listens from the bind on; connections wait in its backlog until the loop runs.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~StubRelay() {
    server_.stop();
    thread_.join();
  }
  std::string base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/v1";
  }
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void answer(const httplib::Request& req, httplib::Response& res);

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

}  // namespace orvane::test
