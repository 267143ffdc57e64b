// An httplib server whose connections pass a gate of our own before a worker thread takes them.
// httplib gives every accepted connection a worker at once, so a few connections that never finish
// their request (or send it a byte at a time) hold every worker and a valid call waits behind them.
// Here one thread reads the requests of all connections together, head and body, drops a connection
// whose head is not in within a short time or whose whole request is not in a little later, and hands
// complete requests to the workers, the ones carrying the access token first. A worker then never waits
// for a client to send, and waits for one to take the answer only for a bounded time.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include <httplib.h>

namespace orvane::harness {

class GatedServer : public httplib::Server {
 public:
  // Time a connection has to deliver its request head, and then the rest of its request.
  static constexpr std::chrono::milliseconds read_time_limit{2000};
  static constexpr std::chrono::milliseconds body_time_limit{3000};
  // Time a worker gives a client to take the whole answer.
  static constexpr std::chrono::milliseconds write_time_limit{10000};
  // A head longer than this is dropped (httplib refuses such heads too).
  static constexpr std::size_t head_limit = 16 * 1024;
  // A body longer than this is not read here: the request goes on with its head alone, and httplib
  // refuses it by its length.
  static constexpr std::size_t body_limit = 1024 * 1024;

  // Listens on 127.0.0.1:`port` (0: any free port). The bound port, or -1.
  int bind_loopback(int port);

  // Serves until the process ends. A request whose head satisfies `served_first` jumps the queue.
  void serve(std::function<bool(std::string_view head)> served_first);

 private:
  int listener_ = -1;
};

}  // namespace orvane::harness
