/*
 * Tests the platform launch helpers. It checks the argv built for each Flavour to open targets,
 * applications and the automation privacy settings, and the argv built for each Linux terminal. It
 * also checks how run_in_terminal, open_with_default, open_application and
 * open_automation_settings start recorded fake programs. The argv builders are pure functions
 * checked against tables. The starting functions are checked through test::FakePrograms, whose
 * args_of returns one argument per line and whose ran tells whether a program started at all.
 * private_runtime_dir is checked against XDG_RUNTIME_DIR and TMPDIR set per case.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/opener.h"
#include "platform/opener_argv.h"
#include "platform/private_dir.h"
#include "platform/terminal.h"
#include "platform/terminal_argv.h"
#include "support/fixtures.h"
#include "support/recording_fakes.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using Argv = std::vector<std::string>;

// macOS hands the target to open and a Linux desktop hands it to xdg-open, each as a single
// argument, so the space in the URL stays inside it.
TEST(OpenerArgv, EachFlavourHandsTargetsToItsOpener) {
  EXPECT_EQ(open_argv(Flavour::macos, "https://example.com/a b"), (Argv{"open", "https://example.com/a b"}));
  EXPECT_EQ(open_argv(Flavour::linux_desktop, "/home/u/.claude"), (Argv{"xdg-open", "/home/u/.claude"}));

  struct Case {
    Flavour flavour;
    AppForm form;
    Argv argv;
  };
  const std::string app = "/opt/apps/Editor";
  // Only a Linux executable runs itself with no launcher, and only a Linux desktop entry goes
  // through gio launch; on macOS every form goes to open.
  const Case cases[] = {
      {Flavour::macos, AppForm::document, {"open", app}},
      {Flavour::macos, AppForm::executable, {"open", app}},
      {Flavour::linux_desktop, AppForm::document, {"xdg-open", app}},
      {Flavour::linux_desktop, AppForm::executable, {app}},
      {Flavour::linux_desktop, AppForm::desktop_entry, {"gio", "launch", app}},
  };
  for (const Case& c : cases) EXPECT_EQ(open_application_argv(c.flavour, app, c.form), c.argv);

  EXPECT_EQ(automation_settings_argv(Flavour::macos),
            (Argv{"open", "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"}));
  // An empty argv means a Linux desktop has no automation settings page, which
  // open_automation_settings turns into an error further down.
  EXPECT_TRUE(automation_settings_argv(Flavour::linux_desktop).empty());
}

TEST(OpenerArgv, ApplicationFormLooksAtTheFile) {
  // An executable file maps to executable and a .desktop file maps to desktop_entry. Everything
  // else here falls back to document, including a directory named like a macOS bundle and a path
  // that does not exist.
  TempDir dir;
  test::write_fake_executable(dir.path(), "code", "exit 0");
  test::write_file(dir.path() / "notes.txt", "x");
  test::write_file(dir.path() / "cursor.desktop", "[Desktop Entry]\n");
  std::filesystem::create_directories(dir.path() / "Cursor.app");
  struct Case {
    const char* name;
    AppForm form;
  };
  const Case cases[] = {{"code", AppForm::executable},
                        {"cursor.desktop", AppForm::desktop_entry},
                        {"notes.txt", AppForm::document},
                        {"Cursor.app", AppForm::document},
                        {"missing", AppForm::document}};
  for (const Case& c : cases) EXPECT_EQ(application_form(dir.path() / c.name), c.form) << c.name;
}

TEST(TerminalArgv, EveryLinuxTerminalRunsTheScriptWithBash) {
  // The list order is the search order run_in_terminal uses, so x-terminal-emulator is preferred
  // over every named terminal.
  EXPECT_EQ(linux_terminals(),
            (std::vector<std::string_view>{"x-terminal-emulator", "gnome-terminal", "konsole",
                                           "xfce4-terminal", "kitty", "alacritty", "xterm"}));
  const std::string s = "/tmp/orvane_codex.command";
  struct Case {
    const char* terminal;
    Argv argv;
  };
  // Each terminal marks where the command begins in its own way: -e for most, -- for
  // gnome-terminal and -x for xfce4-terminal. kitty takes the command as plain trailing arguments.
  // The script always runs through bash, so it needs no executable bit.
  const Case cases[] = {
      {"x-terminal-emulator", {"x-terminal-emulator", "-e", "bash", s}},
      {"gnome-terminal", {"gnome-terminal", "--", "bash", s}},
      {"konsole", {"konsole", "-e", "bash", s}},
      {"xfce4-terminal", {"xfce4-terminal", "-x", "bash", s}},
      {"kitty", {"kitty", "bash", s}},
      {"alacritty", {"alacritty", "-e", "bash", s}},
      {"xterm", {"xterm", "-e", "bash", s}},
  };
  for (const Case& c : cases) EXPECT_EQ(linux_terminal_argv(c.terminal, s), c.argv) << c.terminal;
  EXPECT_EQ(macos_terminal_argv(s), (Argv{"open", s}));
}

TEST(RunInTerminal, TakesTheFirstTerminalOfTheListFoundOnPath) {
  test::FakePrograms fakes;
  // Both kitty and xterm are on the fake PATH, but kitty comes earlier in linux_terminals, so only
  // kitty starts.
  fakes.record("xterm");
  fakes.record("kitty");
  ASSERT_TRUE(run_in_terminal("/tmp/s.command", Flavour::linux_desktop));
  auto args = fakes.args_of("kitty");
  ASSERT_TRUE(args);
  EXPECT_EQ(*args, "bash\n/tmp/s.command\n");
  EXPECT_FALSE(fakes.ran("xterm"));
}

TEST(RunInTerminal, NoTerminalOnLinuxIsAClearFailure) {
  test::FakePrograms fakes;
  auto started = run_in_terminal("/tmp/s.command", Flavour::linux_desktop);
  ASSERT_FALSE(started);
  // With no terminal recorded, the error names every terminal searched in list order, so this text
  // must change whenever linux_terminals does.
  EXPECT_EQ(
      started.error(),
      "找不到可用的终端程序（已查找 x-terminal-emulator、gnome-terminal、konsole、xfce4-terminal、kitty、"
      "alacritty、xterm），请先安装其中之一");
}

TEST(RunInTerminal, MacosOpensTheCommandFile) {
  test::FakePrograms fakes;
  fakes.record("open");
  ASSERT_TRUE(run_in_terminal("/tmp/orvane_codex.command", Flavour::macos));
  // On macOS only open runs, with the script path as its single argument.
  EXPECT_EQ(fakes.args_of("open"), "/tmp/orvane_codex.command\n");
}

// $XDG_RUNTIME_DIR is used only when it is a real folder of this user closed to everyone else; every
// other case falls back to "orvane-<uid>" in the temporary folder, made 0700.
TEST(PrivateRuntimeDir, TheRuntimeFolderOnlyWhenItIsPrivate) {
  TempDir work;
  const fs::path runtime = work.path() / "run";
  const fs::path tmp = work.path() / "tmp";
  fs::create_directories(tmp);
  // The fallback name carries the effective uid, so different users sharing one TMPDIR get
  // separate folders.
  const fs::path fallback = tmp / ("orvane-" + std::to_string(geteuid()));
  test::ScopedEnv tmpdir("TMPDIR", tmp.string());
  struct Case {
    const char* what;
    std::optional<std::string> value;
    int mode;   // of `runtime`; 0: not created
    bool link;  // `value` is a link to `runtime`
    bool used;
  };
  const Case cases[] = {
      {"private", runtime.string(), 0700, false, true},
      {"unset", std::nullopt, 0, false, false},
      {"empty", "", 0, false, false},
      {"relative", "run", 0700, false, false},
      {"missing", runtime.string(), 0, false, false},
      {"open to the group", runtime.string(), 0750, false, false},
      {"open to all", runtime.string(), 0777, false, false},
      {"a link to a private folder", (work.path() / "link").string(), 0700, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from nothing: the runtime folder, the link and the fallback left by an
    // earlier case are removed, so one case cannot satisfy the next.
    fs::remove_all(runtime), fs::remove_all(work.path() / "link"), fs::remove_all(fallback);
    // create_directories is subject to the umask, so permissions then sets the exact mode the case
    // names, such as 0750 for the group case.
    if (c.mode) fs::create_directories(runtime), fs::permissions(runtime, fs::perms(c.mode));
    if (c.link) fs::create_directory_symlink(runtime, work.path() / "link");
    test::ScopedEnv env("XDG_RUNTIME_DIR", c.value);
    auto dir = private_runtime_dir();
    ASSERT_TRUE(dir) << dir.error();
    // A relative value, a missing folder, a folder open to group or others, and a link all fall
    // back. The link is refused even though it points at a 0700 folder.
    EXPECT_EQ(*dir, c.used ? fs::path(runtime) : fallback);
    struct stat st {};
    // lstat reports the returned path itself rather than what it points to, so a link there would
    // show its own mode and fail the check below.
    ASSERT_EQ(lstat(dir->c_str(), &st), 0);
    // Whichever folder is chosen, including a fallback created just now, must end with exactly
    // 0700. Masking with 07777 keeps the setuid, setgid and sticky bits in the comparison.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
}

TEST(Opener, StartsTheFlavoursOpenerOrReportsWhyNot) {
  test::FakePrograms fakes;
  auto missing = open_with_default("https://example.com", Flavour::linux_desktop);
  ASSERT_FALSE(missing);
  // xdg-open is not recorded yet, so starting it fails, and the error is the ENOENT text in the
  // os_error_text format.
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

  fakes.record("xdg-open");
  ASSERT_TRUE(open_with_default("https://example.com/?q=a b", Flavour::linux_desktop));
  // The URL, with its query and space, reaches xdg-open as one argument, neither quoted nor
  // escaped.
  EXPECT_EQ(fakes.args_of("xdg-open"), "https://example.com/?q=a b\n");
}

TEST(Opener, LinuxStartsAnEditorLauncherDirectly) {
  test::FakePrograms fakes;
  auto launcher = fakes.record("code");
  ASSERT_TRUE(open_application(launcher.string(), Flavour::linux_desktop));
  // On Linux an executable launcher is run directly, so code receives no arguments at all.
  EXPECT_EQ(fakes.args_of("code"), "");
}

TEST(Opener, AutomationSettingsStartNothingOnLinux) {
  test::FakePrograms fakes;
  fakes.record("open");
  fakes.record("xdg-open");
  auto opened = open_automation_settings(Flavour::linux_desktop);
  ASSERT_FALSE(opened);
  // Linux refuses before starting anything, so neither open nor xdg-open runs, although both are
  // recorded.
  EXPECT_EQ(opened.error(), "当前系统没有「自动化」隐私设置，无需授权");

  ASSERT_TRUE(open_automation_settings(Flavour::macos));
  EXPECT_EQ(fakes.args_of("open"),
            "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation\n");
  EXPECT_FALSE(fakes.ran("xdg-open"));
}

}  // namespace
}  // namespace orvane::platform
