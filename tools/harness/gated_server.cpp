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
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvane::harness {

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t unknown = std::string::npos;

constexpr int worker_count = 8;
constexpr std::size_t waiting_limit = 256;  // connections still sending their request

int millis(std::chrono::milliseconds d) {
  return static_cast<int>(d.count());
}

// Waits for `events` on `fd` until `deadline`, each wait at most read_time_limit.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  pollfd p{fd, events, 0};
  int n;
  do {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    n = poll(&p, 1, millis(std::min(left, GatedServer::read_time_limit)));
  } while (n < 0 && errno == EINTR);
  return n > 0;
}

// A connection whose whole request the gate has already read: httplib reads that, and only that.
class GatedStream : public httplib::Stream {
 public:
  GatedStream(int fd, std::string request)
      : fd_(fd), request_(std::move(request)), deadline_(Clock::now() + GatedServer::write_time_limit) {}

  bool is_readable() const override {
    return at_ < request_.size();
  }
  bool is_writable() const override {
    return wait_for(fd_, POLLOUT, deadline_);
  }

  ssize_t read(char* ptr, size_t size) override {
    if (at_ >= request_.size()) return 0;  // the request ends here: nothing more is waited for
    size_t n = std::min(size, request_.size() - at_);
    request_.copy(ptr, n, at_);
    at_ += n;
    return static_cast<ssize_t>(n);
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
  std::string request_;
  size_t at_ = 0;
  Clock::time_point deadline_;
};

// Closing with unread input would reset the connection and could lose the answer (a refused request's
// body is never read, and its sender may still be writing it): end our side, let the peer's rest arrive
// for a moment (a second at most, and no more than a few times the largest body taken), then close.
void finish(int fd) {
  shutdown(fd, SHUT_WR);
  char sink[16384];
  const auto until = Clock::now() + std::chrono::seconds(1);
  for (size_t drained = 0; drained < 4 * GatedServer::body_limit && Clock::now() < until;) {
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
  Clock::time_point accepted, deadline;
  std::string request;
  size_t length = unknown;  // of the whole request, once its head is in
  bool chunked = false;     // then it ends with its last, empty chunk
};

struct Ready {
  int fd;
  std::string request;
};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The value of the header `name` (lower case) in a request head; none when it has no such header.
std::optional<std::string> header_value(const std::string& head, std::string_view name) {
  const std::string text = lower(head);
  const std::string wanted = "\r\n" + std::string(name) + ":";
  const size_t at = text.find(wanted);
  if (at == std::string::npos) return std::nullopt;
  size_t start = at + wanted.size(), end = text.find("\r\n", start);
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(start, end - start);
}

// Once the head is in: how long the whole request is. A body too long to keep, or a length httplib will
// refuse anyway, leaves the request at its head.
void measure(Waiting& w, size_t head_end) {
  w.length = head_end;
  if (auto encoding = header_value(w.request.substr(0, head_end), "transfer-encoding");
      encoding && encoding->find("chunked") != std::string::npos) {
    w.chunked = true;
    return;
  }
  auto declared = header_value(w.request.substr(0, head_end), "content-length");
  if (!declared || declared->empty() || declared->size() > 9 ||
      declared->find_first_not_of("0123456789") != std::string::npos)
    return;
  const size_t body = std::stoul(*declared);
  if (body <= GatedServer::body_limit) w.length = head_end + body;
}

bool complete(const Waiting& w) {
  if (w.length == unknown) return false;
  if (w.chunked) return w.request.size() >= w.length + 5 && w.request.ends_with("0\r\n\r\n");
  return w.request.size() >= w.length;
}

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

// Reads what has arrived: complete once the head and as much body as it announces are in; dropped when
// the peer went away, the head grew too long or a chunked body too long.
enum class RequestState { incomplete, complete, dropped };
RequestState read_request(Waiting& w) {
  char buffer[16384];
  for (;;) {
    ssize_t n = recv(w.fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return RequestState::incomplete;
    if (n <= 0) return RequestState::dropped;
    w.request.append(buffer, static_cast<size_t>(n));
    if (w.length == unknown) {
      const size_t end = w.request.find("\r\n\r\n");
      if (end == std::string::npos) {
        if (w.request.size() > GatedServer::head_limit) return RequestState::dropped;
        continue;
      }
      measure(w, end + 4);
      w.deadline = w.accepted + GatedServer::read_time_limit + GatedServer::body_time_limit;
    }
    if (complete(w)) {
      if (!w.chunked) w.request.resize(std::min(w.request.size(), w.length));
      return RequestState::complete;
    }
    if (w.request.size() > w.length + GatedServer::body_limit) return RequestState::dropped;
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
        GatedStream stream(r.fd, std::move(r.request));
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
      RequestState state = fds[i + 1].revents ? read_request(w) : RequestState::incomplete;
      if (state == RequestState::incomplete && now >= w.deadline) state = RequestState::dropped;
      if (state == RequestState::incomplete) {
        still.push_back(std::move(w));
      } else if (state == RequestState::dropped) {
        close(w.fd);
      } else {
        fcntl(w.fd, F_SETFL, fcntl(w.fd, F_GETFL) & ~O_NONBLOCK);
        const bool first = served_first(std::string_view(w.request).substr(0, w.request.find("\r\n\r\n")));
        ready.push({w.fd, std::move(w.request)}, first);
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
        waiting.push_back({fd, now, now + read_time_limit, {}});
      }
    }
  }
}

}  // namespace orvane::harness
