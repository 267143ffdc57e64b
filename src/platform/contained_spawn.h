// Runs whose every descendant ends with them: daemons that leave the program's process group or session
// included. On Linux a supervisor process, a child subreaper, stands between us and the program: orphans
// of the program come back to it, and it ends them all once the program has ended or when asked. Where
// there is no subreaper (macOS) the program's process group is ended instead.
#pragma once

#include <sys/types.h>

namespace orvane::platform {

// What the program is started with, prepared before any fork: only async-signal-safe calls follow it.
struct ContainedSpawn {
  const char* program;      // a path, already searched on PATH
  char* const* argv;        // null-terminated
  char* const* envp;        // null-terminated
  const char* working_dir;  // null: this process's
  int out_fd, err_fd;       // become the program's stdout and stderr; stdin is /dev/null
  int report_fd;            // close-on-exec: gets the errno of a failed exec, else just closes
};

// Starts the program in a process group of its own, and returns the pid to wait for (the supervisor on
// Linux, the program elsewhere), whose exit status is the program's (128 + the signal when a signal ended
// it). -1 when no process can be made; an exec that fails is told through `report_fd`.
pid_t spawn_contained(const ContainedSpawn& spawn);

// Ends the run started by spawn_contained: the program and everything it started. The pid must still be
// waited for.
void end_contained(pid_t pid);

}  // namespace orvane::platform
