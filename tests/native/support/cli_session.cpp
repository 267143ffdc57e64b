/*
 * Starts the built orvane-cli in two ways. CliChild uses posix_spawn with stdin from a file and
 * stdout and stderr captured to files. CliTerminal uses forkpty, so all three streams are a
 * pseudo-terminal that the test reads and types on. In both classes, pid_ set to -1 marks a child
 * that has already been reaped, so the destructor only kills and reaps a child that is still
 * owned. In the terminal class, wait_for, type and finish share the shown_ buffer that read_some
 * fills.
 */
#include "support/cli_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

extern char** environ;

namespace orvane::test {

namespace {

// ORVANE_BINARY_DIR comes from the build. The full path is used because PATH is narrowed to fake
// programs and is never searched.
std::string cli_path() {
  return std::string(ORVANE_BINARY_DIR) + "/orvane-cli";
}

// The pointers point into the strings of `argv`, so `argv` must outlive the result and must not
// change size. The trailing nullptr ends the list, as exec requires.
std::vector<char*> c_argv(std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (std::string& arg : argv) out.push_back(arg.data());
  out.push_back(nullptr);
  return out;
}

int exit_status_of(int status) {
  // A normal exit gives its code. A killed child gives 128 plus the signal: SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

HeadlessPlace::HeadlessPlace() {
  // set with nullopt unsets each name. A private XDG_RUNTIME_DIR keeps any bus socket in the real
  // runtime folder out of reach.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "NO_COLOR"}) set(name, std::nullopt);
  set("XDG_RUNTIME_DIR", runtime.path().string());
  set("TMPDIR", tmp.path().string());
  set("TERM", "xterm");
}

CliChild::CliChild(const std::vector<std::string>& args, const fs::path& stdin_path) {
  std::vector<std::string> argv = {cli_path()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> c = c_argv(argv);
  const std::string out = (files_.path() / "out").string(), err = (files_.path() / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // posix_spawn returns an error number instead of setting errno. c[0] is an absolute path, so
  // posix_spawn (not posix_spawnp) is enough.
  const int error = posix_spawn(&pid_, c[0], &actions, nullptr, c.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("orvane-cli did not start");
}

CliChild::~CliChild() {
  if (pid_ > 0) {
    // Reached only when wait() was never called: the child is killed and reaped so that no process
    // outlives the test.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

CliRun CliChild::wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
  }
  // Marks the child reaped so the destructor does not signal a pid that may have been reused.
  pid_ = -1;
  return {exit_status_of(status), read_file(files_.path() / "out").value_or(""),
          read_file(files_.path() / "err").value_or("")};
}

CliRun run_cli(const std::vector<std::string>& args, const std::optional<std::string>& input) {
  TempDir dir;
  // The file is written even without input, but the child reads /dev/null then. That keeps an
  // empty string apart from no input at all.
  write_file(dir.path() / "in", input.value_or(""));
  return CliChild(args, input ? dir.path() / "in" : fs::path("/dev/null")).wait();
}

CliTerminal::CliTerminal(const std::vector<std::string>& args, unsigned short columns) {
  std::vector<std::string> argv = {cli_path()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> c = c_argv(argv);
  winsize size{};
  size.ws_row = 40;
  size.ws_col = columns;
  // 40 rows and `columns` columns are the size the child sees through its terminal.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // The child only execs. If the exec fails, its exit status is 127.
    execve(c[0], c.data(), environ);
    _exit(127);
  }
}

CliTerminal::~CliTerminal() {
  // WNOHANG returns 0 only for a child still running, which is then killed. An exited child is
  // reaped by the same call.
  if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool CliTerminal::read_some(int milliseconds) {
  pollfd p{master_, POLLIN, 0};
  // A timeout or poll error still returns true: nothing new arrived, but the terminal is not known
  // to be closed.
  if (poll(&p, 1, milliseconds) <= 0) return true;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  // After the child side closes, read on the master returns 0 or fails (on Linux with EIO).
  if (n <= 0) return false;  // the other side is closed
  shown_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool CliTerminal::wait_for(std::string_view text, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (shown_.find(text) == std::string::npos) {
    // On timeout or a closed terminal, this returns whether the text arrived in the last read.
    if (std::chrono::steady_clock::now() > end || !read_some(100)) return shown_.find(text) != std::string::npos;
  }
  return true;
}

void CliTerminal::type(std::string_view text) {
  if (write(master_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("typing on the terminal failed");
}

int CliTerminal::finish(int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // Drains output until the terminal closes or the deadline passes, so a child blocked on a full
  // terminal can finish.
  while (std::chrono::steady_clock::now() < end && read_some(100)) {
  }
  int status = 0;
  // The same deadline covers both phases, with a check every 10 ms.
  while (waitpid(pid_, &status, WNOHANG) != pid_) {
    if (std::chrono::steady_clock::now() > end) return -1;
    usleep(10000);
  }
  pid_ = -1;
  return exit_status_of(status);
}

std::string proc_cmdline(pid_t pid) {
  std::string text = read_file("/proc/" + std::to_string(pid) + "/cmdline").value_or("");
  // /proc separates arguments with NUL bytes and ends with one, so "a\0b\0" becomes "a b " with a
  // trailing space. A process that is gone gives "".
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

}  // namespace orvane::test
