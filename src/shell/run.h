// The process entry's one call: start-up, the window, and the event loop until the window is gone.
#pragma once

namespace orvane {

struct RunOptions {
  // Lets a WebDriver session (WebKitWebDriver) drive the window. Only tests ask for it, with the
  // single argument "--automation"; the program has no other options.
  bool automation = false;
  // "--version": print the version and end without opening a window.
  bool show_version = false;
};

RunOptions parse_run_options(int argc, char** argv);

// Does not return: the process exits 0 when the window is gone, or 101 after a start-up failure
// (the message goes to standard error).
[[noreturn]] void run(const RunOptions& options = {});

}  // namespace orvane
