#include <gtest/gtest.h>

#include "app/settings.h"
#include "environment/environment_commands.h"
#include "environment/environment_scan.h"
#include "environment/runtime_install.h"
#include "support/fixtures.h"
#include "support/recording_fakes.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::write_fake_executable;

struct EnvironmentTest : ::testing::Test, test::FakeHome {
  static EnvStatus runtime(std::string_view id) {
    for (EnvStatus& status : scan_environments())
      if (status.id == id) return status;
    throw std::runtime_error("no runtime " + std::string(id));
  }
};

TEST_F(EnvironmentTest, NodeVersionDecidesOutdated) {
  // Judged against the newest Node.js a tool record needs: OpenClaw's 24.16.
  EXPECT_EQ(runtime("node").least_version, "24.16");
  const std::pair<const char*, bool> cases[] = {
      {"v24.16.0", false}, {"v24.15.9", true}, {"v25.0.0", false}, {"v22.19.0", true}, {"v18.20.4", true}};
  for (auto [printed, outdated] : cases) {
    write_fake_executable(bin.path(), "node", std::string("[ \"$1\" = -v ] && echo ") + printed + "\n");
    EnvStatus node = runtime("node");
    EXPECT_TRUE(node.installed) << printed;
    EXPECT_EQ(node.version, printed);
    EXPECT_EQ(node.outdated, outdated) << printed;
  }
}

TEST_F(EnvironmentTest, NodeFoundOnlyInNvmFolder) {
  write_fake_executable(home.path() / ".nvm/versions/node/v18.20.4/bin", "node", "echo v18.20.4\n");
  EnvStatus node = runtime("node");
  EXPECT_TRUE(node.installed);
  EXPECT_EQ(node.version, "v18.20.4");
  // Judged on the Node.js that was found, not only on one from the search path.
  EXPECT_TRUE(node.outdated);
  // node_version asks the same detection, so diagnosis judges the same Node.js.
  auto version = node_version();
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major, 18u);
}

TEST_F(EnvironmentTest, PythonAsPython3WithVersionOnStderr) {
  write_fake_executable(bin.path(), "python3", "echo 'Python 3.12.4' >&2\n");
  EnvStatus python = runtime("python");
  EXPECT_TRUE(python.installed);
  EXPECT_EQ(python.version, "Python 3.12.4");
  EXPECT_FALSE(python.outdated);
}

TEST_F(EnvironmentTest, FirstLineOnlyAndSilentPrograms) {
  write_fake_executable(bin.path(), "cargo", "printf 'cargo 1.80.0\\r\\nmore\\n'\n");
  write_fake_executable(bin.path(), "go", "exit 1\n");
  EXPECT_EQ(runtime("rust").version, "cargo 1.80.0");
  EnvStatus go = runtime("go");
  EXPECT_TRUE(go.installed);
  EXPECT_EQ(go.version, std::nullopt);
}

TEST_F(EnvironmentTest, FiveRecordsInOrderWithTheirMembers) {
  auto statuses = scan_environments();
  ASSERT_EQ(statuses.size(), 5u);
  const char* ids[] = {"node", "python", "rust", "go", "winget"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(statuses[i].id, ids[i]);
  const EnvStatus& winget = statuses[4];
  EXPECT_FALSE(winget.installed);
  EXPECT_EQ(winget.version, std::nullopt);
  EXPECT_FALSE(winget.can_install);
  EXPECT_FALSE(winget.outdated);
  EXPECT_FALSE(winget.needed_here);  // a Windows program: this system does not need it
  EXPECT_TRUE(statuses[0].needed_here);

  auto result = check_environments({});
  ASSERT_TRUE(result);
  ASSERT_EQ(result->size(), 5u);
  std::vector<std::string> members;
  for (auto& [key, value] : (*result)[0].items()) members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"id", "name", "note", "installed", "version", "canInstall",
                                               "outdated", "leastVersion", "neededHere"}));
  EXPECT_EQ((*result)[0]["leastVersion"], "24.16");
  EXPECT_EQ((*result)[1]["leastVersion"], nullptr);
  EXPECT_EQ((*result)[0]["note"], "命令行工具(Claude/Codex/Gemini 等)需要");
}

TEST(NodeVersion, Parsing) {
  const std::pair<const char*, std::optional<std::pair<unsigned long, unsigned long>>> cases[] = {
      {"v22.19.0", std::pair(22ul, 19ul)},
      {" V23.0.1\n", std::pair(23ul, 0ul)},
      {"vv20", std::pair(20ul, 0ul)},
      {"+22.+19", std::pair(22ul, 19ul)},
      {"22.beta", std::pair(22ul, 0ul)},
      {"22. 7 .1", std::pair(22ul, 7ul)},
      {"", std::nullopt},
      {"x22.1", std::nullopt},
      {"-1.2", std::nullopt},
      {"99999999999.1", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    auto version = parse_node_version(text);
    ASSERT_EQ(version.has_value(), expected.has_value()) << text;
    if (version) {
      EXPECT_EQ(std::pair(version->major, version->minor), *expected) << text;
    }
  }
}

TEST_F(EnvironmentTest, NodeVersionFromSearchPath) {
  EXPECT_FALSE(node_version());
  write_fake_executable(bin.path(), "node", "echo v20.11.1\n");
  auto version = node_version();
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major, 20u);
  EXPECT_EQ(version->minor, 11u);
}

TEST(RuntimeInstall, OpensTheInstallerOfTheRuntimeInATerminal) {
  struct Case {
    const char* id;
    const char* shown;  // the name after "正在安装："
    const char* linux_line;
    const char* macos_line;
  };
  const Case cases[] = {
      {"node", "Node.js", "sha256sum -c -", "brew install node && brew upgrade node"},
      {"python", "Python", "sudo apt-get update && sudo apt-get install -y python3 python3-pip python3-venv",
       "brew install python && brew upgrade python"},
      {"rust", "Rust", "sudo apt-get update && sudo apt-get install -y cargo",
       "brew install rust && brew upgrade rust"},
      {"go", "Go", "sudo apt-get update && sudo apt-get install -y golang-go",
       "brew install go && brew upgrade go"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    test::FakePrograms programs;
    TempDir tmp;
    ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
    programs.record("x-terminal-emulator");
    ASSERT_TRUE(install_runtime(c.id));
    auto args = programs.args_of("x-terminal-emulator");
    ASSERT_TRUE(args);
    auto script = test::read_file(test::split_at(*args).back());
    ASSERT_TRUE(script);
    EXPECT_NE(script->find(std::string("echo \"正在安装：") + c.shown + "\""), std::string::npos);
    EXPECT_NE(script->find(*runtime_install_command(c.id, platform::current_flavour())), std::string::npos);
    EXPECT_NE(runtime_install_command(c.id, platform::Flavour::linux_desktop)->find(c.linux_line),
              std::string::npos);
    EXPECT_NE(runtime_install_command(c.id, platform::Flavour::macos)->find(c.macos_line), std::string::npos);
  }
  for (const char* id : {"winget", "Node", "java", ""}) {
    auto r = install_runtime(id);
    ASSERT_FALSE(r) << id;
    EXPECT_EQ(r.error(), "该项无需或无法自动安装");
  }
}

TEST(RuntimeInstall, NodeOnLinuxIsCheckedBeforeItIsUnpacked) {
  const std::string command = *runtime_install_command("node", platform::Flavour::linux_desktop);
  const size_t check = command.find("sha256sum -c -");
  const size_t unpack = command.find("tar -xJf");
  ASSERT_NE(check, std::string::npos);
  ASSERT_NE(unpack, std::string::npos);
  EXPECT_LT(check, unpack);
  EXPECT_NE(command.find(std::string(settings::node_dist_url) + "/SHASUMS256.txt"), std::string::npos);
  EXPECT_NE(command.find("-C \"$HOME/.local\""), std::string::npos);
}

TEST(RuntimeInstall, WithoutATerminalTheStartFails) {
  test::FakePrograms programs;  // no terminal program at all
  TempDir tmp;
  ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
  auto r = install_runtime("go");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("启动安装失败: 找不到可用的终端程序")) << r.error();
}

}  // namespace
}  // namespace orvane
