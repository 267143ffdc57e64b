// Starting a program directly (no shell) in a process group of its own, for the runs that capture or
// talk to its output (timed_run_posix.cpp, piped_child_posix.cpp).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "catalogue/probe.h"

namespace orvane::platform {

// Starts argv (argv[0] searched on PATH when it has no "/") with `in_fd`, `out_fd` and `err_fd` as its
// standard input, output and error (an `in_fd` of -1: /dev/null), the options' environment and working
// folder, as the leader of a new process group (of a new session with `options.new_session`), so that
// ending the group ends whatever it started. The process id, or -1 with errno set when it cannot be
// started.
// This process's environment with the options' variables removed and set, and their folders put first
// on PATH.
std::vector<std::string> child_environment(const RunOptions& options);

// The null-ended array of pointers that exec and spawn take; valid while `texts` is.
std::vector<char*> c_strings(std::vector<std::string>& texts);

pid_t spawn_in_group(std::vector<std::string> argv, const RunOptions& options, int in_fd, int out_fd, int err_fd);

}  // namespace orvane::platform
