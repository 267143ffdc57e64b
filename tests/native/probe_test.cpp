/*
 * Tests the catalogue probe. It covers expanding ~, $VAR and %VAR% in path patterns, resolving a
 * pattern with a * to an existing file, and finding an executable through PATH, alternative names
 * and candidate patterns. run_with_time_limit returns nullopt when a program cannot start or runs
 * past the limit. run_until_limit returns a record with timed_out, stopped and interrupted flags;
 * it can end descendants even in their own session (contain_descendants), stop on output
 * (stop_when), or be ended from another thread by stop_all_runs. The programs are shell scripts
 * written into a TempDir. Text file reading and UTF-8 checks come last.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "catalogue/probe.h"
#include "support/fixtures.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::ScopedEnv;
using test::TempDir;
using test::write_fake_executable;
using test::write_file;

TEST(ExpandPath, TableOfCases) {
  // Every variable the cases touch is set or cleared here, so the results do not depend on the
  // environment the test starts in.
  ScopedEnv home("HOME", "/h");
  ScopedEnv gopath("GOPATH", "/go");
  ScopedEnv nested("ORVANE_NESTED", "%ORVANE_INNER%/x");
  ScopedEnv inner("ORVANE_INNER", "in");
  ScopedEnv dollar_value("ORVANE_PCT", "%ORVANE_INNER%");
  ScopedEnv local("LOCALAPPDATA", std::nullopt);
  ScopedEnv unset("ORVANE_UNSET", std::nullopt);
  ScopedEnv empty("ORVANE_EMPTY", "");
  // ~ expands only at the very start, so ~x becomes /hx and a ~ later in the path stays. An unset
  // or empty variable, a % with no closing %, or an empty %% name makes the whole pattern nullopt.
  // A variable name is read greedily, so $GOPATHX looks up GOPATHX, which is unset.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"%ORVANE_EMPTY%/npm/codebuddy.cmd", std::nullopt},  // empty counts as unset, never "/npm/..."
      {"$ORVANE_EMPTY/bin/picoclaw", std::nullopt},
      {"~", "/h"},
      {"~/bin/x", "/h/bin/x"},
      {"~x", "/hx"},
      {"/a/~/b", "/a/~/b"},
      {"%LOCALAPPDATA%/pnpm/claude.exe", std::nullopt},
      {"$GOPATH/bin/picoclaw", "/go/bin/picoclaw"},
      {"$ORVANE_UNSET/bin", std::nullopt},
      {"a%GOPATH", std::nullopt},
      {"%%/x", std::nullopt},
      {"a/$/b$GOPATH", "a/$/b$GOPATH"},
      {"%ORVANE_NESTED%/y", "in/x/y"},
      {"$ORVANE_PCT/y", "%ORVANE_INNER%/y"},
      {"$GOPATH$GOPATH", "/go/go"},
      {"$GOPATHX", std::nullopt},
      {"plain/path", "plain/path"},
  };
  // A value reached through %NAME% is expanded again, so ORVANE_NESTED gives in/x/y. A value
  // reached through $NAME is kept as it is, so ORVANE_PCT leaves %ORVANE_INNER%. The pattern
  // a/$/b$GOPATH comes back unchanged.
  for (const auto& [pattern, expected] : cases) EXPECT_EQ(expand_path(pattern), expected) << pattern;
}

TEST(ResolveCandidate, PlainAndStarPatterns) {
  TempDir dir;
  // HOME points at the TempDir, so every ~ pattern resolves inside it.
  ScopedEnv home("HOME", dir.path().string());
  write_file(dir.path() / "versions/v1/readme", "");
  write_file(dir.path() / "versions/v2/bin/node", "");
  fs::create_directories(dir.path() / "versions/v3/bin");
  // v3's node is a dangling symlink: the link exists but no file stands behind it.
  fs::create_symlink(dir.path() / "missing", dir.path() / "versions/v3/bin/node");

  EXPECT_EQ(resolve_candidate("~/versions/v2/bin/node"), dir.path() / "versions/v2/bin/node");
  EXPECT_EQ(resolve_candidate("~/versions/v1/bin/node"), std::nullopt);
  // The * stands for one directory level. v1 has no bin/node and v3's is broken, so only v2
  // qualifies.
  EXPECT_EQ(resolve_candidate("~/versions/*/bin/node"), dir.path() / "versions/v2/bin/node");
  // With the star as the last segment, any entry of versions matches. The expectation asks the
  // directory iterator for its first entry instead of assuming an order.
  EXPECT_EQ(resolve_candidate("~/versions/*"),
            dir.path() / "versions" / fs::directory_iterator(dir.path() / "versions")->path().filename());
  EXPECT_EQ(resolve_candidate("~/nothing/*/bin/node"), std::nullopt);
  EXPECT_EQ(resolve_candidate("~/versions/v3/bin/node"), std::nullopt);  // broken link
  EXPECT_EQ(resolve_candidate("%ORVANE_UNSET_VAR%/*/x"), std::nullopt);
  // A second "*" in the suffix is literal.
  write_file(dir.path() / "versions/v2/*/x", "");
  EXPECT_EQ(resolve_candidate("~/versions/*/*/x"), dir.path() / "versions/v2/*/x");
}

TEST(FindExecutable, PathThenAlternativesThenCandidates) {
  TempDir dir;
  fs::path bin = dir.path() / "bin", other = dir.path() / "other";
  // bin holds an executable python3, a non-executable python and a directory named py; only
  // python3 counts as a program.
  write_fake_executable(bin, "python3", "echo 3\n");
  write_file(bin / "python", "not executable");
  fs::create_directories(bin / "py");  // a directory is not a program
  write_fake_executable(other, "node", "echo v\n");
  // PATH also names a folder that does not exist, which the search must skip without failing.
  ScopedEnv path("PATH", bin.string() + ":" + (dir.path() / "absent").string());
  ScopedEnv home("HOME", dir.path().string());

  // python is not executable and the alternative py is a directory, so the search moves on to
  // python3.
  EXPECT_EQ(find_executable("python", {"py", "python3"}, {}), (bin / "python3").string());
  EXPECT_EQ(find_executable("python3", {}, {}), (bin / "python3").string());
  // node is not on PATH, so the candidate patterns are tried in order; the first names nothing and
  // the second finds it.
  EXPECT_EQ(find_executable("node", {}, {"~/nowhere/node", "~/other/node"}), (other / "node").string());
  EXPECT_EQ(find_executable("node", {}, {"~/nowhere/node"}), std::nullopt);
  // An empty name finds nothing, even with PATH set.
  EXPECT_EQ(find_executable("", {}, {}), std::nullopt);
}

// Writes an executable script called name into dir and returns its path as a string, ready to be
// argv[0].
std::string fake(const TempDir& dir, const std::string& name, const std::string& script) {
  return write_fake_executable(dir.path(), name, script).string();
}

// Elapsed seconds on the monotonic clock, so wall-clock changes cannot skew the timing checks.
double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(RunWithTimeLimit, CapturesBothStreamsAndStatus) {
  TempDir dir;
  // The script echoes $1, which checks that argv[1] reaches it. exit 3 checks that a nonzero exit
  // code is kept as the status.
  auto r = run_with_time_limit({fake(dir, "t", "echo \"out $1\"\necho err >&2\nexit 3\n"), "--version"}, 4);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->out, "out --version\n");
  EXPECT_EQ(r->err, "err\n");
  EXPECT_EQ(r->exit_status, 3);
}

TEST(RunWithTimeLimit, ProgramByNameIsSearchedOnPath) {
  TempDir dir;
  fake(dir, "orvane-fake-tool", "echo found\n");
  ScopedEnv path("PATH", dir.path().string());
  auto r = run_with_time_limit({"orvane-fake-tool"}, 4);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->out, "found\n");
  // A name not on PATH, a missing absolute path and an empty argv all give nullopt instead of a
  // result.
  EXPECT_EQ(run_with_time_limit({"orvane-no-such-tool"}, 4), std::nullopt);
  EXPECT_EQ(run_with_time_limit({(dir.path() / "missing").string()}, 4), std::nullopt);
  EXPECT_EQ(run_with_time_limit({}, 4), std::nullopt);
}

TEST(RunWithTimeLimit, HangingProgramIsKilledAtTheLimit) {
  TempDir dir;
  auto start = std::chrono::steady_clock::now();
  // exec replaces the shell with sleep, and the output printed before the limit does not save the
  // run from giving nullopt.
  auto r = run_with_time_limit({fake(dir, "hang", "echo partial\nexec /bin/sleep 30\n")}, 1);
  double took = seconds_since(start);
  EXPECT_EQ(r, std::nullopt);
  EXPECT_GE(took, 1.0);
  // The run must last the full 1 s limit yet end far before sleep's 30 s, leaving 1.5 s for the
  // kill and the reaping.
  EXPECT_LT(took, 2.5);
}

TEST(RunWithTimeLimit, KillReachesWhatTheProgramStarted) {
  TempDir dir;
  fs::path marker = dir.path() / "marker";
  // The child shell waits on a grandchild; after the kill neither may write the marker.
  auto r = run_with_time_limit(
      {fake(dir, "hang", "(/bin/sleep 2; echo late > '" + marker.string() + "') \nwait\n")}, 1);
  EXPECT_EQ(r, std::nullopt);
  ::sleep(2);
  // By now a grandchild that survived the kill would have finished its 2 s sleep and written the
  // marker, so the marker's absence shows the kill reached it too.
  EXPECT_FALSE(fs::exists(marker));
}

TEST(RunWithTimeLimit, LargeOutputDoesNotStallAndIsCapped) {
  TempDir dir;
  // 3 MiB on stdout and 2 MiB on stderr, far beyond what a pipe holds.
  auto r = run_with_time_limit(
      {fake(dir, "chatty",
            "/usr/bin/head -c 3145728 /dev/zero\n/usr/bin/head -c 2097152 /dev/zero >&2\necho done >&2\n")},
      4);
  ASSERT_TRUE(r);
  // Each stream is capped at 1u << 20 = 1048576 bytes, so both the 3 MiB and the 2 MiB outputs are
  // cut. Getting a result within 4 s shows the script was not left blocked on a full pipe.
  EXPECT_EQ(r->out.size(), 1u << 20);
  EXPECT_EQ(r->err.size(), 1u << 20);
}

TEST(RunWithTimeLimit, EndIsNoticedEvenWhenAGrandchildKeepsTheOutputOpen) {
  TempDir dir;
  auto start = std::chrono::steady_clock::now();
  // The background sleep inherits stdout and holds it open after the script exits. The result
  // still arrives within 3 s, so the run ends when the script exits, not when the pipe closes.
  auto r = run_with_time_limit({fake(dir, "daemonish", "/bin/sleep 5 &\necho 1.2.3\n")}, 10);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->out, "1.2.3\n");
  EXPECT_LT(seconds_since(start), 3.0);
}

TEST(RunWithTimeLimit, PathPrefixReachesOnlyTheChild) {
  TempDir dir;
  ScopedEnv path("PATH", "/usr/bin:/bin");
  // The prefix folders are joined with colons ahead of the existing PATH, but only for the child;
  // getenv shows this process's PATH is untouched.
  auto r = run_with_time_limit({fake(dir, "p", "echo \"$PATH\"\n")}, 4, {{"/first", "/second"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->out, "/first:/second:/usr/bin:/bin\n");
  EXPECT_STREQ(getenv("PATH"), "/usr/bin:/bin");
}

TEST(RunWithTimeLimit, StdinIsEmpty) {
  TempDir dir;
  // read returns status 1 at end of input, so "[] 1" shows the child's stdin was empty rather than
  // inherited from the test.
  auto r = run_with_time_limit({fake(dir, "reader", "read line; echo \"[$line]\" $?\n")}, 4);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->out, "[] 1\n");
}

// Whether the process has ended (gone, or a zombie waiting for its parent).
bool process_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // A missing stat file means the pid no longer exists, which counts as ended.
  if (!std::getline(stat, line)) return true;
  auto close = line.rfind(')');
  // The state letter comes after the last ) and one space, because the command name inside the
  // parentheses may itself hold spaces or parentheses; Z marks a zombie.
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

pid_t pid_in(const fs::path& file) {
  auto text = read_file(file);
  // Gives 0 when the file cannot be read, and atoi also gives 0 for text that is not a number,
  // which the ASSERT_GT below rejects.
  return text ? static_cast<pid_t>(std::atoi(text->c_str())) : 0;
}

// A daemon: its own session, TERM ignored, its pid written to `pidfile`.
std::string daemon_line(const fs::path& pidfile) {
  // setsid puts the daemon in a new session, and the empty TERM trap keeps a plain TERM from
  // ending it. exec keeps the recorded pid as the sleeper's own.
  return "/usr/bin/setsid /bin/sh -c 'trap \"\" TERM; echo $$ > " + pidfile.string() + "; exec /bin/sleep 60' &\n";
}

TEST(ContainedRun, DaemonsTheProgramLeftEndWithTheRun) {
  TempDir dir;
  const fs::path pidfile = dir.path() / "daemon";
  // contain_descendants asks the run to end every process the program started, including this
  // daemon in another session.
  RunOptions contained{.contain_descendants = true};
  struct Case {
    std::string name, rest;
    int limit;
  };
  // Spins until the pid file is non-empty, so the script finishes only after the daemon has
  // recorded itself.
  const std::string wait_for_daemon = "while [ ! -s " + pidfile.string() + " ]; do :; done\n";
  for (const Case& c : {Case{"the program ends by itself", wait_for_daemon + "echo done\nexit 3\n", 10},
                        Case{"the program hangs", "echo partial\nexec /bin/sleep 60\n", 1}}) {
    SCOPED_TRACE(c.name);
    fs::remove(pidfile);
    auto run = run_until_limit({fake(dir, "p", daemon_line(pidfile) + c.rest)}, c.limit, contained);
    ASSERT_TRUE(run);
    const pid_t daemon = pid_in(pidfile);
    ASSERT_GT(daemon, 0);
    EXPECT_TRUE(process_ended(daemon)) << "the daemon is still running";
    // Only the 1 s case times out. It reports exit_status -1 and keeps the output read so far,
    // while the other case keeps the script's own status 3.
    EXPECT_EQ(run->timed_out, c.limit == 1);
    EXPECT_EQ(run->result.exit_status, c.limit == 1 ? -1 : 3);
    EXPECT_EQ(run->result.out, c.limit == 1 ? "partial\n" : "done\n");
  }
}

TEST(ContainedRun, StatusOfASignalAndAProgramThatCannotStart) {
  TempDir dir;
  RunOptions contained{.contain_descendants = true};
  auto killed = run_until_limit({fake(dir, "k", "kill -TERM $$\n")}, 4, contained);
  ASSERT_TRUE(killed);
  // A program ended by a signal reports 128 plus the signal number, as a shell does, so SIGTERM
  // (15 on Linux) gives 143.
  EXPECT_EQ(killed->result.exit_status, 128 + SIGTERM);
  const fs::path broken = dir.path() / "broken";
  write_file(broken, "#!/nonexistent/interpreter\n");
  fs::permissions(broken, fs::perms::owner_all);
  // A script whose interpreter is missing fails at exec, and like an unknown name it gives nullopt
  // rather than a status.
  EXPECT_EQ(run_until_limit({broken.string()}, 4, contained), std::nullopt);
  EXPECT_EQ(run_until_limit({"orvane-no-such-tool"}, 4, contained), std::nullopt);
}

TEST(RunUntilLimit, StopWhenEndsTheRunAsSoonAsTheOutputSaysSo) {
  TempDir dir;
  RunOptions options{
      .stop_when = [](const RunResult& so_far) { return so_far.err.find("fatal") != std::string::npos; }};
  const auto start = std::chrono::steady_clock::now();
  auto run = run_until_limit({fake(dir, "p", "echo working\necho fatal >&2\nexec /bin/sleep 60\n")}, 30, options);
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->stopped);
  EXPECT_FALSE(run->timed_out);
  EXPECT_EQ(run->result.out, "working\n");
  // The run counts as stopped, not timed out, and it ends long before the 30 s limit while keeping
  // the stdout read before the stop.
  EXPECT_LT(seconds_since(start), 5.0);
}

TEST(RunUntilLimit, StopAllRunsEndsTheRunsInProgressAndAnyLater) {
  TempDir dir;
  const std::string sleeper = fake(dir, "p", "exec /bin/sleep 60\n");
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Called from another thread 300 ms into the run, while the sleeper is still going.
    stop_all_runs();
  });
  const auto start = std::chrono::steady_clock::now();
  auto run = run_until_limit({sleeper}, 30, {.contain_descendants = true});
  stopper.join();
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->interrupted);
  EXPECT_FALSE(run->timed_out);
  // stop_all_runs also reaches runs started after it, so this later run comes back interrupted
  // well within the 5 s bound instead of sleeping 60 s.
  auto later = run_until_limit({sleeper}, 30);
  ASSERT_TRUE(later);
  EXPECT_TRUE(later->interrupted);
  EXPECT_LT(seconds_since(start), 5.0);
}

TEST(ReadTextFile, OnlyWholeValidText) {
  TempDir dir;
  write_file(dir.path() / "ok.json", "{\"model\": \"模型\"}\n");
  // These bytes are not valid UTF-8, and read_text_file refuses the whole file rather than
  // returning part of it.
  write_file(dir.path() / "bad", std::string("ab\xff\xfe", 4));
  write_file(dir.path() / "empty", "");
  EXPECT_EQ(read_text_file(dir.path() / "ok.json"), "{\"model\": \"模型\"}\n");
  EXPECT_EQ(read_text_file(dir.path() / "empty"), "");
  EXPECT_EQ(read_text_file(dir.path() / "bad"), std::nullopt);
  EXPECT_EQ(read_text_file(dir.path() / "missing"), std::nullopt);
  // A directory is not a text file, so it gives nullopt like a missing path.
  EXPECT_EQ(read_text_file(dir.path()), std::nullopt);
}

TEST(Utf8, LossyReplacesInvalidSequences) {
  // A truncated sequence becomes one replacement, while the surrogate and the overlong form are
  // replaced byte by byte, giving three and two replacements.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xe6\xa8\xa1", "\xe6\xa8\xa1"},
      {"a\xff"
       "b",
       "a\xef\xbf\xbd"
       "b"},
      {"\xe6\xa8", "\xef\xbf\xbd"},                              // truncated sequence: one replacement
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // overlong
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(lossy_utf8(in), out);
    // Valid input comes back unchanged, so is_valid_utf8 must be true exactly when lossy_utf8
    // leaves the string as it was.
    EXPECT_EQ(is_valid_utf8(in), in == out);
  }
}

}  // namespace
}  // namespace orvane
