// A program to talk to over its standard input and output (a line-based protocol), started directly in
// a process group of its own. Its standard error is kept (the last 64 KiB). Ending it, which the
// destructor does, ends the whole group and reaps the program, so nothing it started stays behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/probe.h"

namespace orvane::platform {

class PipedChild {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  // Fails with the system's text when the program cannot be started.
  static std::expected<PipedChild, std::string> start(const std::vector<std::string>& argv,
                                                      const RunOptions& options = {});
  PipedChild(PipedChild&& other) noexcept;
  PipedChild& operator=(PipedChild&&) = delete;
  PipedChild(const PipedChild&) = delete;
  ~PipedChild();

  // Writes all of `text` to its input; false when it stopped reading or the deadline passed.
  bool write(std::string_view text, Deadline deadline);
  // Its next line of output without the line break; none at the end of its output or at the deadline.
  std::optional<std::string> read_line(Deadline deadline);
  // What it wrote to its standard error so far.
  const std::string& error_output();
  // Ends the process group (SIGTERM, SIGKILL a moment later when the leader has not ended) and reaps it.
  void end();

 private:
  PipedChild() = default;
  // Waits for output until the deadline; false at the deadline or the end of both streams.
  bool pump(Deadline deadline);

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  std::string pending_;  // output not yet returned as a line
  std::string errors_;
};

}  // namespace orvane::platform
