// orvane-cli run as people run it, for the tests of its typed form: in a scratch HOME with no display, no
// D-Bus session, no key store and no terminal program, either on plain files or on a pseudo-terminal.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/doctor_place.h"

namespace orvane::test {

// A DoctorPlace (scratch HOME, PATH of fake programs only, no overriding variables) that is also headless:
// no DISPLAY or WAYLAND_DISPLAY, no D-Bus session (and a private XDG_RUNTIME_DIR, so none is found
// there), a private TMPDIR, and no NO_COLOR.
struct HeadlessPlace : DoctorPlace {
  TempDir runtime, tmp;
  HeadlessPlace();
};

struct CliRun {
  int exit_status = -1;
  std::string out, err;
};

// The built orvane-cli started with `args` and stdin read from `stdin_path`; stdout and stderr go to files.
class CliChild {
 public:
  CliChild(const std::vector<std::string>& args, const fs::path& stdin_path);
  ~CliChild();
  CliChild(const CliChild&) = delete;
  CliChild& operator=(const CliChild&) = delete;
  pid_t pid() const { return pid_; }
  // Waits for the end.
  CliRun wait();

 private:
  TempDir files_;
  pid_t pid_ = -1;
};

// The built orvane-cli with `args`, stdin read from a file holding `input` (/dev/null when none).
CliRun run_cli(const std::vector<std::string>& args, const std::optional<std::string>& input = std::nullopt);

// orvane-cli on a pseudo-terminal of `columns` columns: its stdin, stdout and stderr are the terminal.
class CliTerminal {
 public:
  explicit CliTerminal(const std::vector<std::string>& args, unsigned short columns = 80);
  ~CliTerminal();
  CliTerminal(const CliTerminal&) = delete;
  CliTerminal& operator=(const CliTerminal&) = delete;

  pid_t pid() const { return pid_; }
  // Reads what the terminal shows until `text` has appeared; false when it has not within `seconds`.
  bool wait_for(std::string_view text, int seconds = 30);
  // Types on the terminal's keyboard.
  void type(std::string_view text);
  // Reads until the program has ended; its exit status (-1 when it did not end within `seconds`).
  int finish(int seconds = 60);
  // Everything the terminal has shown so far.
  const std::string& shown() const { return shown_; }

 private:
  bool read_some(int milliseconds);
  pid_t pid_ = -1;
  int master_ = -1;
  std::string shown_;
};

// The command line of a running process as /proc shows it, its arguments joined by spaces.
std::string proc_cmdline(pid_t pid);

}  // namespace orvane::test
