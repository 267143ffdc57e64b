/*
 * Writes shell-script fakes that log their arguments, and reads those logs back for tests.
 * FakePrograms owns a bin folder, which its ScopedEnv makes the start of PATH, and a log folder.
 * record writes a fake into bin that logs into the log folder. args_of and last_arg_of wait for
 * that log to appear, while ran only checks whether it exists yet.
 */
#include "support/recording_fakes.h"

#include <thread>

namespace orvane::test {

fs::path write_recording_fake(const fs::path& dir, const std::string& name, const fs::path& log_dir,
                              const std::string& then) {
  const std::string log = (log_dir / (name + ".args")).string();
  // Arguments go first to name.args.part, and mv renames that file once it is complete, so a
  // poller never reads a partial list; the `then` text runs only after that.
  return write_fake_executable(dir, name,
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log +
                                   ".part'\n"
                                   "/bin/mv '" +
                                   log + ".part' '" + log + "'\n" + then + "\n");
}

// Polls every 20 ms until a steady-clock deadline, and returns at the first poll that finds the
// path.
std::optional<std::string> wait_for_file(const fs::path& path, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(path)) return read_file(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

// Each separator ends a piece, and empty pieces between two separators are kept. Example:
// "a\n\nb\n" gives "a", "", "b", because the last separator moves start to size and ends the loop.
// Empty text gives no pieces.
std::vector<std::string> split_at(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

FakePrograms::FakePrograms(const std::string& more_path)
    : path("PATH", more_path.empty() ? bin.path().string() : bin.path().string() + ":" + more_path) {}

fs::path FakePrograms::record(const std::string& name, const std::string& then) const {
  return write_recording_fake(bin.path(), name, log.path(), then);
}

std::optional<std::string> FakePrograms::args_of(const std::string& name) const {
  return wait_for_file(log.path() / (name + ".args"));
}

fs::path FakePrograms::last_arg_of(const std::string& name) const {
  // A log that never appeared reads as "", which splits into no pieces and so gives an empty path.
  std::vector<std::string> args = split_at(args_of(name).value_or(""));
  return args.empty() ? fs::path() : fs::path(args.back());
}

bool FakePrograms::ran(const std::string& name) const {
  return fs::exists(log.path() / (name + ".args"));
}

}  // namespace orvane::test
