#include "platform/piped_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/process.h"
#include "platform/spawn_posix.h"

namespace orvane::platform {
namespace {

constexpr std::size_t kKeptErrorBytes = 64 << 10;

int ms_until(PipedChild::Deadline deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
}

// One write that fails with EPIPE when the program has closed its input, whatever the process does with
// SIGPIPE (the programs catch it; a library caller may not): the signal is held back for the write, and
// the one it raised is taken back before it is let through again.
ssize_t write_without_sigpipe(int fd, std::string_view text) {
  sigset_t pipe_only, before, pending;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &before);
  sigpending(&pending);
  const bool already = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t n = ::write(fd, text.data(), text.size());
  const int error = errno;
  if (n < 0 && error == EPIPE && !already) {
    const timespec now{};
    while (sigtimedwait(&pipe_only, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return n;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Appends what `fd` has now; false at the end of the stream or on an error.
bool read_available(int fd, std::string& into, std::size_t keep) {
  char buffer[16384];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      if (into.size() > keep) into.erase(0, into.size() - keep);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

}  // namespace

std::expected<PipedChild, std::string> PipedChild::start(const std::vector<std::string>& argv,
                                                         const RunOptions& options) {
  if (argv.empty() || argv[0].empty()) return std::unexpected(std::string("命令为空"));
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return std::unexpected(os_error_text(errno));
  if (::pipe2(out, O_CLOEXEC) != 0) {
    int e = errno;
    ::close(in[0]), ::close(in[1]);
    return std::unexpected(os_error_text(e));
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    int e = errno;
    ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
    return std::unexpected(os_error_text(e));
  }
  pid_t pid = spawn_in_group(argv, options, in[0], out[1], err[1]);
  int spawn_errno = errno;
  ::close(in[0]), ::close(out[1]), ::close(err[1]);
  PipedChild child;
  child.in_ = in[1], child.out_ = out[0], child.err_ = err[0];
  if (pid < 0) return std::unexpected(os_error_text(spawn_errno ? spawn_errno : ENOENT));
  child.pid_ = pid;
  for (int fd : {child.in_, child.out_, child.err_}) ::fcntl(fd, F_SETFL, O_NONBLOCK);
  return child;
}

PipedChild::PipedChild(PipedChild&& other) noexcept
    : pid_(other.pid_), in_(other.in_), out_(other.out_), err_(other.err_),
      pending_(std::move(other.pending_)), errors_(std::move(other.errors_)) {
  other.pid_ = -1;
  other.in_ = other.out_ = other.err_ = -1;
}

PipedChild::~PipedChild() {
  end();
}

bool PipedChild::pump(Deadline deadline) {
  if (out_ < 0 && err_ < 0) return false;
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  int ready = ::poll(fds, 2, ms_until(deadline));
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return false;
  if (fds[0].revents && !read_available(out_, pending_, std::size_t(16) << 20)) close_fd(out_);
  if (fds[1].revents && !read_available(err_, errors_, kKeptErrorBytes)) close_fd(err_);
  return true;
}

bool PipedChild::write(std::string_view text, Deadline deadline) {
  while (!text.empty()) {
    if (in_ < 0) return false;
    ssize_t n = write_without_sigpipe(in_, text);
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    pollfd fd{in_, POLLOUT, 0};
    if (::poll(&fd, 1, ms_until(deadline)) <= 0 || (fd.revents & (POLLERR | POLLHUP))) return false;
  }
  return true;
}

std::optional<std::string> PipedChild::read_line(Deadline deadline) {
  while (true) {
    if (std::size_t end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (line.ends_with('\r')) line.pop_back();
      return line;
    }
    if (out_ < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    if (!pump(deadline) && std::chrono::steady_clock::now() >= deadline) return std::nullopt;
  }
}

const std::string& PipedChild::error_output() {
  if (err_ >= 0 && !read_available(err_, errors_, kKeptErrorBytes)) close_fd(err_);
  return errors_;
}

void PipedChild::end() {
  close_fd(in_);
  if (pid_ > 0) {
    // The leader is reaped only after the last signal, so its process group id cannot have been reused.
    ::kill(-pid_, SIGTERM);
    siginfo_t info{};
    for (int i = 0; i < 20; ++i) {
      info.si_pid = 0;
      if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  close_fd(out_);
  close_fd(err_);
}

}  // namespace orvane::platform
