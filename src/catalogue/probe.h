// Finding programs and files on this machine: path patterns, candidate locations, executable lookup,
// timed runs with captured output, and reading text files.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

// Replaces a leading "~", %VAR% and $VAR; none when any part cannot be expanded.
std::optional<std::string> expand_path(std::string_view pattern);
// The first existing path the pattern (with at most one "*") denotes.
std::optional<std::filesystem::path> resolve_candidate(std::string_view pattern);
// The standard executable search of `name` on this process's PATH (a name with "/" is taken as a path).
std::optional<std::string> search_path(std::string_view name);
// `name` on PATH, then each alternative on PATH, then each candidate pattern; the location as text.
std::optional<std::string> find_executable(std::string_view name,
                                           const std::vector<std::string_view>& alternatives,
                                           const std::vector<std::string_view>& candidates);

struct RunResult {
  int exit_status = 0;
  std::string out;  // raw bytes, at most 1 MiB kept
  std::string err;  // raw bytes, at most 1 MiB kept
};

struct RunOptions {
  // Folders put first on the child's PATH (the child only; this process's environment is untouched).
  std::vector<std::string> path_prefix = {};
  // Variables removed from, then set in, the child's environment.
  std::vector<std::string_view> unset_vars = {};
  std::vector<std::pair<std::string, std::string>> set_vars = {};
  // The child's working folder; empty: this process's.
  std::string working_dir = {};
  // Also end whatever the program left running in its process group once it has ended itself.
  bool end_group_at_exit = false;
  // A session of its own: the program cannot reach this process's controlling terminal (an interactive
  // shell would otherwise take it over).
  bool new_session = false;
  // Everything the program starts ends with the run, daemons that left its process group included
  // (platform/contained_spawn.h).
  bool contain_descendants = false;
  // Asked as output arrives, and at least every 200 ms: true ends the run there, as at the limit.
  std::function<bool(const RunResult&)> stop_when = {};
};

// Starts argv[0] (searched on PATH when it has no "/") with stdin from /dev/null, captures its output,
// and kills it once the whole seconds elapsed reach `limit_seconds`. None when it cannot be started or
// was killed at the limit.
std::optional<RunResult> run_with_time_limit(const std::vector<std::string>& argv, int limit_seconds,
                                             const RunOptions& options = {});

struct TimedRun {
  RunResult result;  // ended by us: what the program wrote until then, and exit status -1
  bool timed_out = false;
  bool stopped = false;      // ended when `stop_when` said so
  bool interrupted = false;  // ended by stop_all_runs
};

// The same run, but a program ended at the limit, by `stop_when` or by stop_all_runs (its whole process
// group) still gives what it wrote. None only when the program cannot be started.
std::optional<TimedRun> run_until_limit(const std::vector<std::string>& argv, int limit_seconds,
                                        const RunOptions& options = {});

// Ends every run in progress, and any started later, as at its limit: for a process that is about to
// end (a signal handler may call it).
void stop_all_runs();

struct RegularFile {
  std::string bytes;
  unsigned mode = 0;  // permission bits
};
// A regular file's raw bytes and mode (a symlink is followed). None when nothing is there or it is not a
// regular file (a directory, a FIFO, a device), so a read never waits; the errno of any other failure.
std::expected<std::optional<RegularFile>, int> read_regular_file(const std::filesystem::path& path);
// The whole file as UTF-8 text; none on any failure (missing, unreadable, not a regular file, invalid
// UTF-8).
std::optional<std::string> read_text_file(const std::filesystem::path& path);

// Lossy text form of a path or byte string: invalid UTF-8 replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

}  // namespace orvane
