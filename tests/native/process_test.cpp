/*
 * Tests platform::spawn_detached, which starts a program without waiting for it, and
 * platform::os_error_text, which formats an errno value. Each spawn test uses zombie_children, a
 * scan of /proc, to check that no started child is left unreaped. Given a watch duration,
 * spawn_detached waits that long and reports a program that exits nonzero within it. Start
 * failures come back as os_error_text strings.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/process.h"
#include "support/fixtures.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::write_fake_executable;

// Zombie children of this process, from /proc (the tests run on Linux).
int zombie_children() {
  int zombies = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process that ended between the listing and the open has no stat to read and is skipped.
    if (!std::getline(stat, line)) continue;
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    // After the ) that closes the command name come the state letter and the parent pid; only
    // zombies whose parent is this test process count.
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && state == 'Z' &&
        ppid == getpid())
      ++zombies;
  }
  return zombies;
}

bool wait_for(const fs::path& path) {
  // Polls every 10 ms for up to 200 tries, about 2 s, because the detached program writes its file
  // on its own schedule.
  for (int i = 0; i < 200 && !fs::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fs::exists(path);
}

TEST(SpawnDetached, RunsTheProgramWithItsArgumentsAndLeavesNoZombie) {
  TempDir dir;
  fs::path out = dir.path() / "out";
  // The script writes to a temporary name and then renames it, so wait_for never sees a
  // half-written file. read x records whether stdin gave it a line.
  write_fake_executable(dir.path(), "rec",
                        "printf '%s|' \"$@\" > \"$OUT.tmp\"\nread x; echo \"stdin:$?\" >> \"$OUT.tmp\"\nmv "
                        "\"$OUT.tmp\" \"$OUT\"\n");
  ScopedEnv out_env("OUT", out.string());
  ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
  ASSERT_TRUE(platform::spawn_detached({"rec", "a b", "--x"}));
  ASSERT_TRUE(wait_for(out));
  // "a b" arrives as one argument, and stdin:1 shows read hit end of input, so the child got empty
  // stdin rather than the test's.
  EXPECT_EQ(test::read_file(out), "a b|--x|stdin:1\n");
  // The pause gives the child's exit time to be reaped before the zombies are counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(zombie_children(), 0);
}

TEST(SpawnDetached, ReportsWhyItCouldNotStart) {
  TempDir dir;
  ScopedEnv path("PATH", dir.path().string());
  auto missing = platform::spawn_detached({"orvane-no-such-program"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

  test::write_file(dir.path() / "plain", "not a program");
  auto not_executable = platform::spawn_detached({(dir.path() / "plain").string()});
  ASSERT_FALSE(not_executable);
  // An existing file without the execute bit gives EACCES.
  EXPECT_EQ(not_executable.error(), "Permission denied (os error 13)");

  fs::path bad_interpreter = write_fake_executable(dir.path(), "bad", "");
  test::write_file(bad_interpreter, "#!/nonexistent/shell\n");
  auto cannot_exec = platform::spawn_detached({bad_interpreter.string()});
  ASSERT_FALSE(cannot_exec);
  // A missing interpreter also gives ENOENT, so a failure at exec is reported just like a program
  // that cannot be found.
  EXPECT_EQ(cannot_exec.error(), "No such file or directory (os error 2)");
  EXPECT_EQ(zombie_children(), 0);
}

// Watched, a program that fails within the watch is named with its exit code; one that ends well or is
// still running then has started. Unwatched, its outcome is never reported.
TEST(SpawnDetached, AWatchedProgramThatFailsAtOnceIsReported) {
  TempDir dir;
  ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
  write_fake_executable(dir.path(), "fails", "exit 3\n");
  write_fake_executable(dir.path(), "ends-well", "exit 0\n");
  write_fake_executable(dir.path(), "stays", "exec sleep 2\n");
  write_fake_executable(dir.path(), "fails-later", "sleep 1; exit 4\n");
  struct Case {
    const char* program;
    int watch_ms;
    const char* error;
  };
  // fails-later exits only after its 300 ms watch and stays is still running when its watch ends,
  // so neither is reported. A zero watch reports nothing, even for fails.
  const Case cases[] = {
      {"fails", 2000, "fails 刚启动就退出了（退出码 3）"},
      {"fails", 0, nullptr},
      {"ends-well", 2000, nullptr},
      {"stays", 300, nullptr},
      {"fails-later", 300, nullptr},
  };
  for (const Case& c : cases) {
    auto started = platform::spawn_detached({c.program}, std::chrono::milliseconds(c.watch_ms));
    if (c.error) {
      ASSERT_FALSE(started) << c.program;
      EXPECT_EQ(started.error(), c.error);
    } else {
      EXPECT_TRUE(started) << c.program << " " << c.watch_ms << ": " << (started ? "" : started.error());
    }
  }
  EXPECT_EQ(zombie_children(), 0);
}

TEST(OsErrorText, DescriptionAndNumber) {
  EXPECT_EQ(platform::os_error_text(2), "No such file or directory (os error 2)");
  EXPECT_EQ(platform::os_error_text(13), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace orvane
