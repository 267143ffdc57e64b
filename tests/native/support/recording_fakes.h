// Fake programs for tests of things that start other programs (openers, terminals, launchers): each
// records its arguments in a log folder instead of opening anything.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace orvane::test {

namespace fs = std::filesystem;

// `dir/name`, which writes its arguments, one per line, to `log_dir/name.args` (complete when it appears)
// and then runs `then` (shell text; may use "$@").
fs::path write_recording_fake(const fs::path& dir, const std::string& name, const fs::path& log_dir,
                              const std::string& then = "");

// Waits until `path` exists and returns its content; none after `limit`. Detached programs run on their
// own, so tests wait for what they leave behind.
std::optional<std::string> wait_for_file(const fs::path& path,
                                         std::chrono::milliseconds limit = std::chrono::seconds(20));

// The pieces of a text between separators (a final separator does not make an empty last piece).
std::vector<std::string> split_at(const std::string& text, char separator = '\n');

// A folder of fake programs that is the whole PATH (followed by `more_path` when given, for tests that
// need the system's tools), so no real opener or terminal of this machine is ever started.
struct FakePrograms {
  TempDir bin, log;
  ScopedEnv path;

  explicit FakePrograms(const std::string& more_path = "");
  // A recording fake named `name` (see write_recording_fake).
  fs::path record(const std::string& name, const std::string& then = "") const;
  // The arguments `name` was started with, one per line, once it has run; none when it never ran.
  std::optional<std::string> args_of(const std::string& name) const;
  // The last argument `name` was started with (the script a terminal was asked to run); empty when it
  // never ran.
  fs::path last_arg_of(const std::string& name) const;
  // Whether `name` has run by now (no waiting).
  bool ran(const std::string& name) const;
};

}  // namespace orvane::test
