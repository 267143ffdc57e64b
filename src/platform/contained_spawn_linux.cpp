// The supervisor of a contained run. It is forked from a process that may have many threads, so from the
// fork on only async-signal-safe calls are made, and nothing is allocated.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/contained_spawn.h"

namespace orvane::platform {
namespace {

// "/proc/self/task/<pid>/children" for this single-threaded process, into `path`.
void children_list_path(char (&path)[64]) {
  static constexpr char head[] = "/proc/self/task/", tail[] = "/children";
  char digits[16];
  int count = 0;
  for (pid_t pid = getpid(); pid > 0 && count < 16; pid /= 10)
    digits[count++] = static_cast<char>('0' + pid % 10);
  int at = 0;
  for (char c : head)
    if (c) path[at++] = c;
  while (count > 0) path[at++] = digits[--count];
  for (char c : tail) path[at++] = c;  // with its terminating zero
}

// Kills every child the kernel lists for this process; false when the list cannot be read.
bool kill_children(const char* list_path) {
  int fd = open(list_path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  pid_t pid = 0;
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] >= '0' && buffer[i] <= '9') {
        pid = pid * 10 + (buffer[i] - '0');
      } else {
        if (pid > 0) kill(pid, SIGKILL);
        pid = 0;
      }
    }
  }
  if (pid > 0) kill(pid, SIGKILL);
  close(fd);
  return true;
}

[[noreturn]] void supervise(const ContainedSpawn& spawn, pid_t parent) {
  sigset_t watched;
  sigemptyset(&watched);
  for (int sig : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&watched, sig);
  sigprocmask(SIG_BLOCK, &watched, nullptr);
  signal(SIGCHLD, SIG_DFL);
  // Our own end when the thread that started us goes; and no run at all when it is already gone.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);
  // Orphans of the program (a daemon that called setsid included) become our children, not init's.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  setpgid(0, 0);

  const int null_fd = open("/dev/null", O_RDWR);
  const pid_t program = fork();
  if (program == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setpgid(0, 0);
    dup2(null_fd, 0), dup2(spawn.out_fd, 1), dup2(spawn.err_fd, 2);
    // Nothing else of ours reaches the program; the report descriptor closes at the exec.
    if (spawn.report_fd > 3) close_range(3, spawn.report_fd - 1, 0);
    close_range(spawn.report_fd + 1, ~0U, 0);
    if (!spawn.working_dir || chdir(spawn.working_dir) == 0) execve(spawn.program, spawn.argv, spawn.envp);
    const int error = errno;
    (void)!write(spawn.report_fd, &error, sizeof error);
    _exit(127);
  }
  // The run's output reaches the caller from the program alone, and ends when the program's side closes.
  close_range(3, ~0U, 0);
  if (program < 0) _exit(127);

  int code = 128 + SIGKILL;
  for (bool running = true; running;) {
    siginfo_t info;
    const int sig = sigwaitinfo(&watched, &info);
    if (sig < 0) continue;
    if (sig != SIGCHLD) break;  // asked to end the run
    int status = 0;
    for (pid_t done; (done = waitpid(-1, &status, WNOHANG)) > 0;)
      if (done == program) {
        running = false;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
  }

  // Everything the program started ends with it. The program's process group first; then every child of
  // ours until none is left, as each one killed hands its own children to us.
  kill(-program, SIGKILL);
  char list_path[64];
  children_list_path(list_path);
  while (true) {
    const bool listed = kill_children(list_path);
    const pid_t done = waitpid(-1, nullptr, listed ? 0 : WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) break;
  }
  _exit(code);
}

}  // namespace

pid_t spawn_contained(const ContainedSpawn& spawn) {
  const pid_t parent = getpid();
  const pid_t supervisor = fork();
  if (supervisor == 0) supervise(spawn, parent);
  return supervisor;
}

void end_contained(pid_t pid) {
  kill(pid, SIGTERM);
}

}  // namespace orvane::platform
