#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "actions/launch.h"
#include "actions/terminal_script.h"
#include "support/fixtures.h"
#include "support/recording_fakes.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const char* const launch_path_line =
    "export "
    "PATH=\"/opt/homebrew/bin:/usr/local/bin:/opt/homebrew/sbin:$HOME/.local/bin:$HOME/.npm-global/bin:"
    "$HOME/.bun/bin:$HOME/.cargo/bin:$PATH\"";

TEST(ShellSingleQuote, AnyValueReachesTheShellUnchanged) {
  struct Case {
    const char* value;
    const char* quoted;
  };
  const Case cases[] = {
      {"a'b", "'a'\\''b'"},
      {"", "''"},
      {"$HOME \\n \"x\" `id`", "'$HOME \\n \"x\" `id`'"},
      {"''", "''\\'''\\'''"},
  };
  for (const Case& c : cases) EXPECT_EQ(shell_single_quote(c.value), c.quoted) << c.value;
  EXPECT_EQ(shell_single_quote("a'b").size(), 8u);
}

TEST(LaunchScriptText, OpenclawHasElevenLinesPlusTheSelfRemoval) {
  auto tool = find_tool("openclaw");
  ASSERT_TRUE(tool);
  std::string text = launch_script_text(launch_script_for(*tool, fs::path("/home/u")));
  EXPECT_EQ(text, std::string("#!/bin/bash\n"
                              "rm -f -- \"$0\"\n"
                              "cd '/home/u'\n"
                              "\n"
                              "test -f ~/.zshrc && source ~/.zshrc\n"
                              "test -f ~/.bash_profile && source ~/.bash_profile\n"
                              "test -f ~/.profile && source ~/.profile\n") +
                      launch_path_line +
                      "\n"
                      "unset OPENAI_API_KEY 2>/dev/null\n"
                      "unset OPENAI_BASE_URL 2>/dev/null\n"
                      "unset OPENAI_API_BASE 2>/dev/null\n"
                      "openclaw chat; exec $SHELL\n");
  EXPECT_EQ(test::split_at(text).size(), 12u);
}

TEST(LaunchScriptText, QuotesTheFolderAndExportsAndFallsBackToTmp) {
  LaunchScript script{"/home/it's", {"GEMINI_API_KEY"}, {{"GEMINI_API_KEY", "k'1"}}, "gemini"};
  auto lines = test::split_at(launch_script_text(script));
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[2], "cd '/home/it'\\''s'");
  EXPECT_EQ(lines[8], "unset GEMINI_API_KEY 2>/dev/null");
  EXPECT_EQ(lines[9], "export GEMINI_API_KEY='k'\\''1'");

  auto tool = find_tool("cursor");
  ASSERT_TRUE(tool);
  auto no_home = test::split_at(launch_script_text(launch_script_for(*tool, std::nullopt)));
  EXPECT_EQ(no_home[2], "cd '/tmp'");
  EXPECT_EQ(no_home.back(), "cursor; exec $SHELL");  // editors have no overriding variables
}

// In the terminal the command was typed in, the scripts end with the tool itself, or with the install
// command's status, instead of the user's shell.
TEST(ScriptText, InTheCurrentTerminalTheToolTakesOverAndAnInstallEndsWithItsStatus) {
  LaunchScript script{"/home/u", {"GEMINI_API_KEY"}, {}, "gemini --model 'x'"};
  const auto window = test::split_at(launch_script_text(script));
  const auto here = test::split_at(launch_script_text(script, ScriptTerminal::current));
  ASSERT_EQ(here.size(), window.size());
  EXPECT_EQ(here.back(), "exec gemini --model 'x'");
  EXPECT_TRUE(std::equal(here.begin(), here.end() - 1, window.begin()));

  const auto install = test::split_at(install_script_text("ZeroClaw", "cargo install zeroclaw", ScriptTerminal::current));
  ASSERT_EQ(install.size(), 13u);
  EXPECT_EQ(install[9], "cargo install zeroclaw");
  EXPECT_EQ(std::vector<std::string>(install.begin() + 10, install.end()),
            (std::vector<std::string>{"status=$?", "echo", "exit $status"}));
}

TEST(InstallScriptText, FifteenLinesAroundTheCommand) {
  const std::string rule = "echo \"" + std::string(44, '=') + "\"";
  EXPECT_EQ(test::split_at(install_script_text("ZeroClaw", "cargo install zeroclaw")),
            (std::vector<std::string>{
                "#!/bin/bash",
                "test -f ~/.zshrc && source ~/.zshrc",
                "test -f ~/.bash_profile && source ~/.bash_profile",
                "test -f ~/.profile && source ~/.profile",
                "export PATH=\"/opt/homebrew/bin:/usr/local/bin:$HOME/.local/bin:$HOME/.npm-global/bin:"
                "$HOME/.cargo/bin:$PATH\"",
                rule,
                "echo \"正在安装：ZeroClaw\"",
                rule,
                "echo",
                "cargo install zeroclaw",
                "echo",
                rule,
                "echo \"安装流程结束。关闭本窗口，回 Orvane 点「刷新」。\"",
                rule,
                "exec $SHELL",
            }));
}

// A temporary folder (no runtime folder, so scripts go to "orvane-<uid>" in it) and a fake terminal
// that only records how it was called.
struct ScriptPlace : test::FakePrograms {
  TempDir tmp;
  test::ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
  test::ScopedEnv runtime{"XDG_RUNTIME_DIR", std::nullopt};
  const fs::path private_dir = tmp.path() / ("orvane-" + std::to_string(geteuid()));
  ScriptPlace() {
    record("x-terminal-emulator");
  }
};

// "<prefix><id>_" + six random characters + ".command".
bool has_fresh_name(const fs::path& script, const std::string& prefix) {
  return std::regex_match(script.filename().string(), std::regex(prefix + "_[A-Za-z0-9]{6}\\.command"));
}

TEST(WriteAndOpenScript, WritesAnOwnerOnlyScriptUnderAFreshNameAndStartsTheTerminalOnIt) {
  ScriptPlace place;
  ASSERT_TRUE(write_and_open_script(ScriptKind::launch, "codex", "#!/bin/bash\necho one\n"));
  const fs::path script = place.last_arg_of("x-terminal-emulator");
  EXPECT_EQ(place.args_of("x-terminal-emulator"), "-e\nbash\n" + script.string() + "\n");
  EXPECT_EQ(script.parent_path(), place.private_dir);
  EXPECT_TRUE(has_fresh_name(script, "orvane_codex")) << script;
  EXPECT_EQ(test::read_file(script), "#!/bin/bash\necho one\n");
  struct stat st {};
  ASSERT_EQ(stat(script.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(lstat(place.private_dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  // Each script gets a name of its own; the first one is not written over.
  fs::remove(place.log.path() / "x-terminal-emulator.args");
  ASSERT_TRUE(write_and_open_script(ScriptKind::install, "codex", "#!/bin/bash\necho two\n"));
  const fs::path install = place.last_arg_of("x-terminal-emulator");
  EXPECT_EQ(install.parent_path(), place.private_dir);
  EXPECT_TRUE(has_fresh_name(install, "orvane_install_codex")) << install;
  EXPECT_EQ(test::read_file(install), "#!/bin/bash\necho two\n");
  EXPECT_EQ(test::read_file(script), "#!/bin/bash\necho one\n");
}

// Whatever sits at a name the scripts or their folder could be guessed by cannot stop a script from
// being written, nor be written through: a folder (no rename replaces it), a link, a file, a folder open
// to others or owned by another user.
TEST(WriteAndOpenScript, NothingPlantedAtAKnownNameBlocksOrIsWrittenThrough) {
  using Plant = void (*)(const fs::path& at, const fs::path& victim);
  struct Case {
    const char* name;  // under TMPDIR; "" is the private folder's own name
    Plant plant;
  };
  const Case cases[] = {
      {"orvane_codex.command", [](const fs::path& at, const fs::path&) { fs::create_directories(at / "x"); }},
      {"orvane_install_codex.command",
       [](const fs::path& at, const fs::path&) { fs::create_directories(at / "x"); }},
      {"orvane_codex.command",
       [](const fs::path& at, const fs::path& victim) {
         test::write_file(victim, "keep"), fs::create_symlink(victim, at);
       }},
      {"", [](const fs::path& at, const fs::path&) { test::write_file(at, "keep"); }},
      {"",
       [](const fs::path& at, const fs::path& victim) {
         fs::create_directories(victim), fs::create_directory_symlink(victim, at);
       }},
      {"", [](const fs::path& at,
              const fs::path&) { fs::create_directories(at), fs::permissions(at, fs::perms(0777)); }},
      {"",
       [](const fs::path& at, const fs::path&) {
         fs::create_directories(at), fs::permissions(at, fs::perms(0700));
         if (geteuid() == 0) {
           EXPECT_EQ(chown(at.c_str(), 65534, 65534), 0);  // nobody's
         }
       }},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    if (i == std::size(cases) - 1 && geteuid() != 0) continue;  // only root can give a folder away
    ScriptPlace place;
    const fs::path at = *cases[i].name ? place.tmp.path() / cases[i].name : place.private_dir;
    const fs::path victim = place.tmp.path() / "victim";
    cases[i].plant(at, victim);

    for (ScriptKind kind : {ScriptKind::launch, ScriptKind::install}) {
      fs::remove(place.log.path() / "x-terminal-emulator.args");
      ASSERT_TRUE(write_and_open_script(kind, "codex", "#!/bin/bash\n"));
      const fs::path script = place.last_arg_of("x-terminal-emulator");
      EXPECT_EQ(test::read_file(script), "#!/bin/bash\n");
      EXPECT_NE(script.parent_path(), at);
      struct stat st {};
      ASSERT_EQ(lstat(script.parent_path().c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_uid, geteuid());
      EXPECT_EQ(st.st_mode & 077, 0u) << script;
    }
    if (fs::is_regular_file(victim)) {
      EXPECT_EQ(test::read_file(victim), "keep");
    }
    if (fs::is_directory(victim)) {
      EXPECT_TRUE(fs::is_empty(victim));
    }
    if (fs::is_regular_file(fs::symlink_status(at))) {
      EXPECT_EQ(test::read_file(at), "keep");
    }
  }
}

TEST(WriteAndOpenScript, EachStepFailsWithItsKindsText) {
  ScriptPlace place;
  {
    test::ScopedEnv missing_tmp("TMPDIR", (place.tmp.path() / "missing").string());
    auto launch = write_and_open_script(ScriptKind::launch, "codex", "x");
    ASSERT_FALSE(launch);
    EXPECT_EQ(launch.error(), "创建启动脚本失败: No such file or directory (os error 2)");
    auto install = write_and_open_script(ScriptKind::install, "codex", "x");
    ASSERT_FALSE(install);
    EXPECT_EQ(install.error(), "创建安装脚本失败: No such file or directory (os error 2)");
  }
  EXPECT_FALSE(place.ran("x-terminal-emulator"));  // nothing was started

  fs::remove(place.bin.path() / "x-terminal-emulator");
  auto launch = write_and_open_script(ScriptKind::launch, "codex", "x");
  ASSERT_FALSE(launch);
  EXPECT_TRUE(launch.error().starts_with("启动 Terminal 失败: 找不到可用的终端程序")) << launch.error();
  EXPECT_FALSE(fs::is_empty(place.private_dir));  // left in place
  auto install = write_and_open_script(ScriptKind::install, "codex", "x");
  ASSERT_FALSE(install);
  EXPECT_TRUE(install.error().starts_with("启动安装失败: 找不到可用的终端程序")) << install.error();
}

}  // namespace
}  // namespace orvane
