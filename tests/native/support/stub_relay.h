// A relay on loopback for tests that run (fake) tools: it answers in each tool's request style, as a model
// would, remembers what each request carried, and can fail the ways real relays fail.
#pragma once

#include <httplib.h>

#include <condition_variable>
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

// Answers in each tool's request style with the sum the prompt asks for ("Add A and B."). A key other
// than kGoodKey gets 401 with the key quoted back, as some vendors do; a model whose name starts with
// "no-" gets 404 model_not_found. answer_with() makes it fail every request the way real relays fail, in
// the error form of the endpoint and the relay's own words.
class StubRelay {
 public:
  StubRelay() {
    server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The socket listens from the bind on; connections wait in its backlog until the loop runs.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~StubRelay() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/v1";
  }
  // "401", "403", "429", "500", "503", "model" (404, the model does not exist), "hang" (never answers),
  // or "" to answer as above.
  void answer_with(std::string failure) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
  }
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // What it answered each request it did not fail.
  std::vector<std::string> replies() {
    std::lock_guard lock(mutex_);
    return replies_;
  }

 private:
  void answer(const httplib::Request& req, httplib::Response& res);

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool closing_ = false;
  std::string failure_;
  std::vector<Seen> seen_;
  std::vector<std::string> replies_;
};

}  // namespace orvane::test
