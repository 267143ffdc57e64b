#include "gated_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::harness {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int worker_count = 8;
constexpr std::size_t waiting_limit = 256;  // connections still sending their head

int millis(std::chrono::milliseconds d) {
  return static_cast<int>(d.count());
}

bool wait_for(int fd, short events) {
  pollfd p{fd, events, 0};
  int n;
  do n = poll(&p, 1, millis(GatedServer::read_time_limit));
  while (n < 0 && errno == EINTR);
  return n > 0;
}

// A connection whose head the gate has already read: httplib reads that first, then the socket.
class GatedStream : public httplib::Stream {
 public:
  GatedStream(int fd, std::string head) : fd_(fd), head_(std::move(head)) {}

  bool is_readable() const override {
    return at_ < head_.size() || wait_for(fd_, POLLIN);
  }
  bool is_writable() const override {
    return wait_for(fd_, POLLOUT);
  }

  ssize_t read(char* ptr, size_t size) override {
    if (at_ < head_.size()) {
      size_t n = std::min(size, head_.size() - at_);
      head_.copy(ptr, n, at_);
      at_ += n;
      return static_cast<ssize_t>(n);
    }
    if (!wait_for(fd_, POLLIN)) return -1;
    return recv(fd_, ptr, size, 0);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    return send(fd_, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    address(getpeername, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    address(getsockname, ip, port);
  }
  socket_t socket() const override {
    return fd_;
  }

 private:
  void address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    char text[INET_ADDRSTRLEN] = "";
    if (get(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0)
      inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(a.sin_port);
  }

  int fd_;
  std::string head_;
  size_t at_ = 0;
};

// Closing with unread input would reset the connection and could lose the answer (a refused request's
// body is never read): end our side, let the peer's rest arrive for a moment, then close.
void finish(int fd) {
  shutdown(fd, SHUT_WR);
  char sink[4096];
  for (size_t drained = 0; drained < 64 * 1024;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) break;
    ssize_t n = recv(fd, sink, sizeof sink, 0);
    if (n <= 0) break;
    drained += static_cast<size_t>(n);
  }
  close(fd);
}

struct Waiting {
  int fd;
  Clock::time_point deadline;
  std::string head;
};

struct Ready {
  int fd;
  std::string head;
};

// Complete requests, the ones to serve first in their own line.
class ReadyQueue {
 public:
  void push(Ready r, bool first) {
    {
      std::lock_guard lock(mutex_);
      (first ? first_ : rest_).push_back(std::move(r));
    }
    cv_.notify_one();
  }
  Ready pop() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return !first_.empty() || !rest_.empty(); });
    auto& line = first_.empty() ? rest_ : first_;
    Ready r = std::move(line.front());
    line.pop_front();
    return r;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Ready> first_, rest_;
};

// Reads what has arrived: complete once the blank line after the headers is in; dropped when the peer
// went away or the head grew too long.
enum class HeadState { incomplete, complete, dropped };
HeadState read_head(Waiting& w) {
  char buffer[4096];
  for (;;) {
    ssize_t n = recv(w.fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return HeadState::incomplete;
    if (n <= 0) return HeadState::dropped;
    w.head.append(buffer, static_cast<size_t>(n));
    if (w.head.find("\r\n\r\n") != std::string::npos) return HeadState::complete;
    if (w.head.size() > GatedServer::head_limit) return HeadState::dropped;
  }
}

}  // namespace

int GatedServer::bind_loopback(int port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return -1;
  int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof a;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 128) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    close(listener_);
    listener_ = -1;
    return -1;
  }
  return ntohs(a.sin_port);
}

void GatedServer::serve(std::function<bool(std::string_view head)> served_first) {
  ReadyQueue ready;
  std::vector<std::thread> workers;
  for (int i = 0; i < worker_count; ++i)
    workers.emplace_back([this, &ready] {
      for (;;) {
        Ready r = ready.pop();
        GatedStream stream(r.fd, std::move(r.head));
        bool closed = false;
        process_request(stream, true, closed, [](httplib::Request&) {});
        finish(r.fd);
      }
    });

  std::vector<Waiting> waiting;
  for (;;) {
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    auto now = Clock::now();
    auto wake = now + read_time_limit;
    for (const Waiting& w : waiting) {
      fds.push_back({w.fd, POLLIN, 0});
      wake = std::min(wake, w.deadline);
    }
    int timeout = millis(std::chrono::ceil<std::chrono::milliseconds>(wake - now));
    if (poll(fds.data(), fds.size(), std::max(timeout, 0)) < 0 && errno != EINTR) continue;

    now = Clock::now();
    std::vector<Waiting> still;
    for (size_t i = 0; i < waiting.size(); ++i) {
      Waiting& w = waiting[i];
      HeadState state = fds[i + 1].revents ? read_head(w) : HeadState::incomplete;
      if (state == HeadState::incomplete && now >= w.deadline) state = HeadState::dropped;
      if (state == HeadState::incomplete) {
        still.push_back(std::move(w));
      } else if (state == HeadState::dropped) {
        close(w.fd);
      } else {
        fcntl(w.fd, F_SETFL, fcntl(w.fd, F_GETFL) & ~O_NONBLOCK);
        const bool first = served_first(w.head);
        ready.push({w.fd, std::move(w.head)}, first);
      }
    }
    waiting = std::move(still);

    if (fds[0].revents & POLLIN) {
      for (;;) {
        int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        if (waiting.size() >= waiting_limit) {  // the oldest makes room
          close(waiting.front().fd);
          waiting.erase(waiting.begin());
        }
        waiting.push_back({fd, now + read_time_limit, {}});
      }
    }
  }
}

}  // namespace orvane::harness
