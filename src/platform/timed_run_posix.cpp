// Timed runs with captured output. Both pipes are read while the child runs, so a chatty program never
// stalls on a full pipe; a helper thread waits for the child's end (without reaping it) and wakes the
// poll loop at once, so no sleeping between checks. A request to stop every run is a pipe that becomes
// readable, polled with the rest.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "catalogue/probe.h"
#include "platform/contained_spawn.h"
#include "platform/spawn_posix.h"

namespace orvane {
namespace {

constexpr size_t kKeepBytes = 1 << 20;
constexpr int kStopCheckMs = 200;

// Made when the program starts, so that stop_all_runs never allocates; never closed.
struct StopAllPipe {
  int read = -1, write = -1;
  StopAllPipe() {
    int fds[2];
    if (pipe(fds) != 0) return;
    for (int fd : fds) fcntl(fd, F_SETFD, FD_CLOEXEC), fcntl(fd, F_SETFL, O_NONBLOCK);
    read = fds[0], write = fds[1];
  }
};
const StopAllPipe stop_all_pipe;

struct Pipe {
  int read = -1, write = -1;
  bool open() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    read = fds[0], write = fds[1];
    fcntl(read, F_SETFD, FD_CLOEXEC);
    fcntl(write, F_SETFD, FD_CLOEXEC);
    return true;
  }
  void close_read() {
    if (read >= 0) ::close(read), read = -1;
  }
  void close_write() {
    if (write >= 0) ::close(write), write = -1;
  }
  ~Pipe() {
    close_read(), close_write();
  }
};

// Reads what is available now; false at end of stream or on error.
bool drain(int fd, std::string& kept) {
  char buffer[16384];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      kept.append(buffer,
                  std::min<size_t>(static_cast<size_t>(n), kKeepBytes - std::min(kept.size(), kKeepBytes)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

// A contained run (platform/contained_spawn.h); an exec failure comes back through a close-on-exec pipe.
pid_t spawn_contained_captured(std::vector<std::string> argv, const RunOptions& options, Pipe& out, Pipe& err) {
  std::optional<std::string> program = search_path(argv[0]);
  Pipe report;
  if (!program || !report.open()) return -1;
  std::vector<std::string> env = platform::child_environment(options);
  std::vector<char*> c_argv = platform::c_strings(argv), c_env = platform::c_strings(env);
  pid_t pid = platform::spawn_contained({program->c_str(), c_argv.data(), c_env.data(),
                                         options.working_dir.empty() ? nullptr : options.working_dir.c_str(),
                                         out.write, err.write, report.write});
  report.close_write();
  int exec_error = 0;
  while (pid > 0 && ::read(report.read, &exec_error, sizeof exec_error) < 0 && errno == EINTR) {
  }
  if (pid > 0 && exec_error != 0) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }
  return pid;
}

pid_t spawn_captured(std::vector<std::string> argv, const RunOptions& options, Pipe& out, Pipe& err) {
  if (options.contain_descendants) return spawn_contained_captured(argv, options, out, err);
  return platform::spawn_in_group(std::move(argv), options, -1, out.write, err.write);
}

// Kills the program and what it started: its process group, or every descendant of a contained run.
void end_run(pid_t pid, const RunOptions& options) {
  if (options.contain_descendants) {
    platform::end_contained(pid);
    return;
  }
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
}

}  // namespace

std::optional<TimedRun> run_until_limit(const std::vector<std::string>& argv, int limit_seconds,
                                        const RunOptions& options) {
  if (argv.empty() || argv[0].empty()) return std::nullopt;
  Pipe out, err, ended;
  if (!out.open() || !err.open() || !ended.open()) return std::nullopt;
  pid_t pid = spawn_captured(argv, options, out, err);
  if (pid < 0) return std::nullopt;
  const auto start = std::chrono::steady_clock::now();
  out.close_write(), err.close_write();
  fcntl(out.read, F_SETFL, O_NONBLOCK);
  fcntl(err.read, F_SETFL, O_NONBLOCK);

  // Waits for the end without reaping, so the pid stays ours until waitpid below.
  bool waited = false;
  std::thread watcher;
  try {
    watcher = std::thread([&, fd = ended.write] {
      siginfo_t info{};
      int rc;
      while ((rc = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT)) != 0 && errno == EINTR) {
      }
      waited = rc == 0;
      char byte = 0;
      (void)!::write(fd, &byte, 1);
    });
  } catch (const std::system_error&) {
    end_run(pid, options);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
  }

  TimedRun run;
  RunResult& result = run.result;
  bool out_open = true, err_open = true, finished = false;
  const auto deadline = start + std::chrono::seconds(limit_seconds);
  while (true) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fds[4] = {{ended.read, POLLIN, 0},
                     {out_open ? out.read : -1, POLLIN, 0},
                     {err_open ? err.read : -1, POLLIN, 0},
                     {stop_all_pipe.read, POLLIN, 0}};
    const long long wait_ms = std::min<long long>(left.count(), options.stop_when ? kStopCheckMs : 60'000);
    int ready = poll(fds, 4, static_cast<int>(wait_ms));
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && fds[1].revents) out_open = drain(out.read, result.out);
    if (ready > 0 && fds[2].revents) err_open = drain(err.read, result.err);
    if (ready > 0 && fds[0].revents) {
      finished = true;
      break;
    }
    if (ready > 0 && fds[3].revents) {
      run.interrupted = true;
      break;
    }
    if (options.stop_when && options.stop_when(result)) {
      run.stopped = true;
      break;
    }
  }
  // The leader is not reaped yet, so its process group id cannot have been reused.
  if (!finished || options.end_group_at_exit || options.contain_descendants) end_run(pid, options);
  watcher.join();
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // What the program wrote before it ended is in the pipes now; a leftover writer (a process it started)
  // must not hold us, so read only what is there.
  if (out_open) drain(out.read, result.out);
  if (err_open) drain(err.read, result.err);
  if (!finished) {
    run.timed_out = !run.stopped && !run.interrupted;
    result.exit_status = -1;
    return run;
  }
  if (!waited) return std::nullopt;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

void stop_all_runs() {
  const char byte = 0;
  (void)!::write(stop_all_pipe.write, &byte, 1);
}

std::optional<RunResult> run_with_time_limit(const std::vector<std::string>& argv, int limit_seconds,
                                             const RunOptions& options) {
  std::optional<TimedRun> run = run_until_limit(argv, limit_seconds, options);
  if (!run || run->timed_out) return std::nullopt;
  return std::move(run->result);
}

}  // namespace orvane
