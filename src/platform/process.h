// Starting programs directly (no shell). Programs that are not waited for are reaped, so no zombie
// processes remain while the app runs.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

// Starts argv (argv[0] searched on PATH when it has no "/") detached from this process, with stdin, stdout
// and stderr on /dev/null, and returns once it has started. Fails with the system's text (for example
// "No such file or directory (os error 2)") when it cannot be started. With `watch`, it also waits up to
// that long and fails, naming the program and its exit code, when the program ends with a failure within
// it (a terminal that cannot open its window); a program still running then, or ended well, is a start.
std::expected<void, std::string> spawn_detached(const std::vector<std::string>& argv,
                                                std::chrono::milliseconds watch = {});

// Runs argv (argv[0] searched on PATH when it has no "/") in this process's own terminal: stdin, stdout and
// stderr are shared, and this process ignores Ctrl-C and Ctrl-\ until it ends, so they reach the program
// alone. Answers its exit status (128 + the signal's number when a signal ended it); fails with the
// system's text when it cannot be started.
std::expected<int, std::string> run_attached(const std::vector<std::string>& argv);

// Replaces this process with argv (argv[0] searched on PATH when it has no "/"), after flushing stdout and
// stderr. Returns only when that fails, with the system's text.
std::string exec_replacing(const std::vector<std::string>& argv);

// The system's text for an errno value: its description followed by " (os error N)".
std::string os_error_text(int error_number);
// The same in Chinese for the texts the user reads: "磁盘空间不足（错误码 28）".
std::string os_reason(int error_number);
// `prefix` and that text, as the error of an expected result.
std::unexpected<std::string> os_failure(std::string_view prefix, int error_number);

}  // namespace orvane::platform
