// Programs that take over this process's terminal: run and waited for, or exec'd in its place.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "catalogue/probe.h"
#include "platform/process.h"

extern "C" char** environ;  // the same declaration as unistd.h's, where it gives one

namespace orvane::platform {

namespace {

// The pointers point into `argv`'s strings, so `argv` must outlive this vector and stay unchanged.
// The final null ends the list that exec expects.
std::vector<char*> c_argv_of(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& arg : argv) out.push_back(const_cast<char*>(arg.c_str()));
  out.push_back(nullptr);
  return out;
}

// A name with a slash is used as it is, relative or absolute; any other name is looked up on PATH.
// An empty name gives nullopt, reported as ENOENT.
std::optional<std::string> program_of(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return std::nullopt;
  if (argv[0].find('/') != std::string::npos) return argv[0];
  return search_path(argv[0]);
}

// Ignores a signal for as long as it lives, then puts back what was there.
class IgnoredSignal {
 public:
  // The previous action is kept in old_, and the destructor puts it back.
  explicit IgnoredSignal(int signal) : signal_(signal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(signal_, &ignore, &old_);
  }
  ~IgnoredSignal() { sigaction(signal_, &old_, nullptr); }
  IgnoredSignal(const IgnoredSignal&) = delete;
  IgnoredSignal& operator=(const IgnoredSignal&) = delete;

 private:
  int signal_;
  struct sigaction old_ {};
};

}  // namespace

std::expected<int, std::string> run_attached(const std::vector<std::string>& argv) {
  const std::optional<std::string> program = program_of(argv);
  if (!program) return std::unexpected(os_error_text(ENOENT));
  std::vector<char*> c_argv = c_argv_of(argv);

  IgnoredSignal interrupt(SIGINT), quit(SIGQUIT);
  // The program gets the default actions back.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  // An ignored signal stays ignored across exec, so the spawn resets both signals to their
  // defaults in the program.
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // Flushing first makes output this process has buffered appear before the program's output.
  std::fflush(nullptr);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program->c_str(), nullptr, &attributes, c_argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return std::unexpected(os_error_text(error));

  int status = 0;
  // Waiting is retried when a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return std::unexpected(os_error_text(errno));
  // Shell convention: a program ended by SIGINT (2) gives 130.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// Returns only on failure; on success this process becomes the program.
std::string exec_replacing(const std::vector<std::string>& argv) {
  const std::optional<std::string> program = program_of(argv);
  if (!program) return os_error_text(ENOENT);
  std::vector<char*> c_argv = c_argv_of(argv);
  std::fflush(nullptr);
  execve(program->c_str(), c_argv.data(), environ);
  return os_error_text(errno);
}

}  // namespace orvane::platform
