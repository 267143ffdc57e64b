// Configuration paths that hold something other than a regular file (a FIFO, a device node): nothing
// may wait on them, nothing may read them as configuration, and no write may replace them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>

#include "catalogue/catalogue.h"
#include "catalogue/status_scan.h"
#include "diagnosis/diagnose.h"
#include "support/profile_home.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ProfileHome;

// A home for the writers with an empty PATH, so that the scan finds nothing installed.
struct Place : ProfileHome {
  test::TempDir bin;
  test::ScopedEnv path_env{"PATH", bin.path().string()};

  fs::path fifo_at(const std::string& relative) const {
    fs::path fifo = *this / relative;
    fs::create_directories(fifo.parent_path());
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo;
    return fifo;
  }
};

// Runs `work` on its own thread; none when it is still waiting after 10 s. A reader stuck opening one of
// the FIFOs is then handed writers that close at once until it ends, so that the test can report it.
template <class Work>
auto within_time(const std::vector<fs::path>& fifos, Work work) -> std::optional<decltype(work())> {
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(10s) == std::future_status::ready) return done.get();
  while (done.wait_for(50ms) != std::future_status::ready) {
    for (const fs::path& fifo : fifos)
      if (int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
  }
  done.get();
  return std::nullopt;
}

TEST(SpecialFiles, TheScanAndTheDiagnosisCallAFifoUnreadableWithoutWaiting) {
  Place place;
  std::vector<fs::path> fifos;
  for (const char* tool : {"claude", "codex", "gemini", "opencode", "hermes", "codebuddy", "claudedesktop"})
    fifos.push_back(place.fifo_at(config_path(tool)->lexically_relative(place.path()).string()));

  auto state = within_time(fifos, scan_tools);
  ASSERT_TRUE(state) << "the scan waited on a FIFO";
  for (const ToolStatus& status : state->tools) {
    EXPECT_FALSE(status.configured) << status.id;
    EXPECT_EQ(status.status_text, "未安装") << status.id;
  }
  for (const char* tool : {"claude", "codex", "hermes"}) {
    auto issues = within_time(fifos, [tool] { return diagnose_inner(std::string(tool)); });
    ASSERT_TRUE(issues) << "the diagnosis of " << tool << " waited on a FIFO";
    for (const DiagnoseIssue& issue : *issues) EXPECT_NE(issue.kind, "config") << tool << ": " << issue.title;
  }
  for (const fs::path& fifo : fifos) EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo))) << fifo;
}

TEST(SpecialFiles, ApplyingRefusesAFifoOrADeviceAndLeavesItAsItIs) {
  struct Case {
    const char* tool;
    const char* special;  // the file the writer reaches, made a FIFO or a device
    const char* link;     // when set: a symlink at this path points at the special file
  };
  const Case cases[] = {
      {"claude", ".claude/settings.json", nullptr},
      {"codex", ".codex/config.toml", nullptr},
      {"codex", "dotfiles/codex.toml", ".codex/config.toml"},
      {"gemini", ".gemini/.env", nullptr},
      {"aider", ".aider.conf.yml", nullptr},
      {"zeroclaw", "dotfiles/zeroclaw.toml", ".zeroclaw/config.toml"},
      {"codebuddy", ".codebuddy/models.json", nullptr},
      {"claudedesktop", "AppData/Claude-3p/configLibrary/_meta.json", nullptr},
  };
  for (const bool device : {false, true}) {
    for (const Case& c : cases) {
      Place place;
      fs::path special = place / c.special;
      if (device) {
        fs::create_directories(special.parent_path());
        // Our own node in the scratch folder, with the numbers of the null device.
        if (::mknod(special.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) != 0)
          GTEST_SKIP() << "mknod needs root here: " << std::strerror(errno);
      } else {
        place.fifo_at(c.special);
      }
      if (c.link) {
        fs::create_directories((place / c.link).parent_path());
        fs::create_symlink(special, place / c.link);
      }
      auto answer = within_time({special}, [&] { return place.apply(c.tool, "sk-1", "m"); });
      ASSERT_TRUE(answer) << c.tool << ": applying waited on " << c.special;
      EXPECT_EQ(*answer, "写入失败: " + special.string() + " 不是普通文件，未做任何修改") << c.tool << " " << c.special;
      struct stat st;
      ASSERT_EQ(::lstat(special.c_str(), &st), 0);
      EXPECT_TRUE(device ? S_ISCHR(st.st_mode) && st.st_rdev == ::makedev(1, 3) : S_ISFIFO(st.st_mode)) << c.special;
      if (c.link) {
        EXPECT_TRUE(fs::is_symlink(place / c.link));
      }
      EXPECT_FALSE(fs::exists(special.string() + ".orvane-bak")) << c.special;
    }
  }
}

}  // namespace
}  // namespace orvane
