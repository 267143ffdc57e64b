/*
 * Tests that detection finds command-line tools installed under Node.js version managers' folders
 * in HOME, and that it picks the Node.js version a manager's default points to. The fixture writes
 * fake node and fake tool scripts into version folders. The tests then run scan_tools,
 * detect_installed, scan_environments or launch_tool and check the path chosen. Each fake tool
 * prints the node that PATH finds first, so the version string also proves which folder was put
 * first on PATH when the tool ran.
 */
#include <gtest/gtest.h>

#include "actions/launch.h"
#include "catalogue/detect.h"
#include "catalogue/status_scan.h"
#include "catalogue/version_managers.h"
#include "environment/environment_scan.h"
#include "support/fixtures.h"
#include "support/recording_fakes.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::write_fake_executable;
using test::write_file;

// A temporary HOME with nothing of the tools on PATH; the version managers' own variables unset, so only
// the folders in HOME count.
struct VersionManagerTest : ::testing::Test, test::FakeHome {
  // Each ScopedEnv unsets one manager variable while the fixture lives, so a manager's folder is
  // looked for only at its default place under HOME.
  ScopedEnv nvm{"NVM_DIR", std::nullopt}, fnm{"FNM_DIR", std::nullopt}, volta{"VOLTA_HOME", std::nullopt},
      pnpm{"PNPM_HOME", std::nullopt}, asdf{"ASDF_DATA_DIR", std::nullopt},
      mise{"MISE_DATA_DIR", std::nullopt}, xdg{"XDG_DATA_HOME", std::nullopt};

  // A Node.js version folder with a fake node and, when given, a fake tool that reports which node it
  // finds on its PATH.
  fs::path node_version(const fs::path& bin_dir, const std::string& version, const std::string& tool = "") {
    // The fake node prints its version. The fake tool calls $(node), so its output names whichever
    // node comes first on the PATH it was run with.
    write_fake_executable(bin_dir, "node", "echo " + version + "\n");
    if (!tool.empty()) write_fake_executable(bin_dir, tool, "echo \"" + tool + " 2.0.0 on node $(node)\"\n");
    return bin_dir;
  }
  fs::path nvm_bin(const std::string& version) {
    // The nvm layout: HOME/.nvm/versions/node/<version>/bin.
    return home.path() / ".nvm/versions/node" / version / "bin";
  }
  static ToolStatus status_of(std::string_view id) {
    // Runs a full scan on every call and returns a copy of the matching status. It throws when the
    // id is absent, so a missing tool fails the test instead of passing unnoticed.
    for (ToolStatus& s : scan_tools().tools)
      if (s.id == id) return s;
    throw std::runtime_error("no status");
  }
};

// Three installs, with the default alias naming the middle one: it must win over both the newest
// (v24) and the first in listing order (v18).
TEST_F(VersionManagerTest, NvmDefaultAliasWinsOverListingOrderAndNewest) {
  node_version(nvm_bin("v18.20.4"), "v18.20.4", "claude");
  node_version(nvm_bin("v22.19.0"), "v22.19.0", "claude");
  node_version(nvm_bin("v24.1.0"), "v24.1.0", "claude");
  write_file(home.path() / ".nvm/alias/default", "v22.19.0\n");
  ToolStatus claude = status_of("claude");
  EXPECT_TRUE(claude.installed);
  EXPECT_EQ(claude.status_text, "已安装，未启用");
  EXPECT_EQ(claude.installed_path, (nvm_bin("v22.19.0") / "claude").string());
  // The probe runs that executable, with its folder first on PATH: it finds the node beside it.
  EXPECT_EQ(claude.version, "claude 2.0.0 on node v22.19.0");
}

// Versions are compared as numbers, so v20.10.0 beats v20.9.1 and v22 beats v9.11.2, which a
// string compare would get wrong. An alias that resolves to nothing installed, or that climbs out
// of the alias folder, falls back to the newest.
TEST_F(VersionManagerTest, NvmAliasForms) {
  node_version(nvm_bin("v9.11.2"), "v9.11.2", "codex");
  node_version(nvm_bin("v20.10.0"), "v20.10.0", "codex");
  node_version(nvm_bin("v20.9.1"), "v20.9.1", "codex");
  node_version(nvm_bin("v22.19.0"), "v22.19.0", "codex");
  const std::pair<const char*, const char*> cases[] = {
      {"", "v22.19.0"},          // no alias: the newest, compared as numbers
      {"20", "v20.10.0"},        // a major version: its newest
      {"v20.9", "v20.9.1"},      // major and minor
      {"node", "v22.19.0"},      // the newest
      {"lts/*", "v20.9.1"},      // an alias naming further aliases
      {"v16.0.0", "v22.19.0"},   // not installed: the newest
      {"../../etc", "v22.19.0"}  // not a name inside the alias folder
  };
  write_file(home.path() / ".nvm/alias/lts/*", "lts/iron\n");
  write_file(home.path() / ".nvm/alias/lts/iron", "v20.9.1\n");
  for (auto [alias, expected] : cases) {
    // The default is removed every round, so the empty-alias row runs with no alias file at all;
    // write_file runs only for a non-empty alias.
    fs::remove(home.path() / ".nvm/alias/default");
    if (*alias) write_file(home.path() / ".nvm/alias/default", alias);
    EXPECT_EQ(detect_installed(*find_tool("codex")).location, (nvm_bin(expected) / "codex").string())
        << alias;
  }
}

// The default resolves to v22, which has no such tool, so detection must fall back to the older
// version that holds it rather than report it missing.
TEST_F(VersionManagerTest, ToolOnlyInAnOlderVersionIsStillFound) {
  node_version(nvm_bin("v20.10.0"), "v20.10.0", "gemini");
  node_version(nvm_bin("v22.19.0"), "v22.19.0");
  write_file(home.path() / ".nvm/alias/default", "22");
  EXPECT_EQ(detect_installed(*find_tool("gemini")).location, (nvm_bin("v20.10.0") / "gemini").string());
}

TEST_F(VersionManagerTest, FnmDefaultAliasOnLinuxAndMacos) {
  // Both the Linux and the macOS data folders are tried, each under a fresh HOME, so one
  // iteration's files cannot satisfy the other.
  for (const char* root : {".local/share/fnm", "Library/Application Support/fnm"}) {
    TempDir other_home;
    // Overrides the fixture's HOME for this iteration only.
    ScopedEnv home_env2("HOME", other_home.path().string());
    fs::path fnm = other_home.path() / root;
    node_version(fnm / "node-versions/v22.19.0/installation/bin", "v22.19.0", "opencode");
    node_version(fnm / "node-versions/v24.0.0/installation/bin", "v24.0.0", "opencode");
    fs::create_directories(fnm / "aliases");
    // fnm's default is a directory symlink. The expected installed path goes through
    // aliases/default rather than the resolved target, and once the link is removed the newest
    // version (v24) is used.
    fs::create_directory_symlink(fnm / "node-versions/v22.19.0/installation", fnm / "aliases/default");
    ToolStatus s = status_of("opencode");
    EXPECT_EQ(s.installed_path, (fnm / "aliases/default/bin/opencode").string()) << root;
    EXPECT_EQ(s.version, "opencode 2.0.0 on node v22.19.0") << root;
    fs::remove(fnm / "aliases/default");
    EXPECT_EQ(status_of("opencode").version, "opencode 2.0.0 on node v24.0.0") << root;
  }
}

TEST_F(VersionManagerTest, SingleFolderManagers) {
  // Managers that keep tools directly in one folder (shims or a bin), each paired with a different
  // tool id.
  const std::pair<const char*, const char*> cases[] = {
      {"codex", ".volta/bin"},     {"gemini", ".local/share/pnpm"},       {"qwencode", "Library/pnpm"},
      {"openclaw", ".asdf/shims"}, {"hermes", ".local/share/mise/shims"},
  };
  for (auto [id, folder] : cases) {
    // The file written is named after the catalogue's command for the id, which need not equal the
    // id.
    std::string command(find_tool(id)->command);
    node_version(home.path() / folder, "v22.19.0", command);
    ToolStatus s = status_of(id);
    EXPECT_EQ(s.installed_path, (home.path() / folder / command).string()) << id;
    EXPECT_EQ(s.version, command + " 2.0.0 on node v22.19.0") << id;
    // Each folder is removed after its row, so the next row cannot find a leftover tool.
    fs::remove_all(home.path() / folder);
  }
}

// A tool in the tool's own candidate folder (~/.local/bin) beats the nvm copy. One in bin, the
// fixture's folder that is on PATH, beats both, and on_search_path tells the two cases apart.
TEST_F(VersionManagerTest, OwnCandidatesAndPathComeFirst) {
  node_version(nvm_bin("v22.19.0"), "v22.19.0", "claude");
  write_fake_executable(home.path() / ".local/bin", "claude", "echo 1\n");
  Detection d = detect_installed(*find_tool("claude"));
  EXPECT_EQ(d.location, (home.path() / ".local/bin/claude").string());
  EXPECT_FALSE(d.on_search_path);
  write_fake_executable(bin.path(), "claude", "echo 1\n");
  d = detect_installed(*find_tool("claude"));
  EXPECT_EQ(d.location, (bin.path() / "claude").string());
  EXPECT_TRUE(d.on_search_path);
}

TEST_F(VersionManagerTest, EditorsAndAppsAreNotLookedForThere) {
  // A fake in a version manager's folder is ignored for an id that is not a command-line tool.
  write_fake_executable(home.path() / ".volta/bin", "cursor", "echo 1\n");
  EXPECT_FALSE(detect_installed(*find_tool("cursor")).installed);
}

TEST_F(VersionManagerTest, NodeRuntimeFromTheDefaultVersion) {
  // Two runtimes, the newer one meeting the strictest requirement: with the default on v18 the
  // runtime is reported outdated, and without an alias the newest, v24.16.0, is used and is not
  // outdated.
  node_version(nvm_bin("v18.20.4"), "v18.20.4");
  node_version(nvm_bin("v24.16.0"), "v24.16.0");  // what the strictest tool (OpenClaw) needs
  write_file(home.path() / ".nvm/alias/default", "v18.20.4");
  auto statuses = scan_environments();
  // statuses[0] is taken here as the Node.js runtime entry.
  EXPECT_TRUE(statuses[0].installed);
  EXPECT_EQ(statuses[0].version, "v18.20.4");
  EXPECT_TRUE(statuses[0].outdated);
  fs::remove(home.path() / ".nvm/alias/default");
  statuses = scan_environments();
  EXPECT_EQ(statuses[0].version, "v24.16.0");
  EXPECT_FALSE(statuses[0].outdated);
}

TEST_F(VersionManagerTest, LaunchScriptRunsTheToolFoundInTheVersionManager) {
  TempDir tmp, log;
  // The launch script goes under a temporary TMPDIR. SHELL=/bin/true makes the script's closing
  // `exec $SHELL` end at once, and PATH holds only the fake bin and system folders, so nvm's
  // folder is not on it.
  ScopedEnv tmpdir("TMPDIR", tmp.path().string());
  ScopedEnv shell("SHELL", "/bin/true");
  ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
  fs::path ran = log.path() / "ran";
  fs::path tool_dir = nvm_bin("v22.19.0");
  write_fake_executable(tool_dir, "node", "echo v22.19.0\n");
  // The tool writes its own path ($0) and the node it finds into `ran`, proving both which
  // executable ran and that its folder was first on PATH.
  write_fake_executable(tool_dir, "claude", "echo \"$0 on node $(node)\" > '" + ran.string() + "'\n");
  write_file(home.path() / ".nvm/alias/default", "v22.19.0");
  // The fake terminal drops its first argument with shift and runs the rest, standing in for the
  // terminal that runs the script.
  test::write_recording_fake(bin.path(), "x-terminal-emulator", log.path(), "shift\nexec \"$@\"");

  ASSERT_TRUE(launch_tool("claude"));
  // wait_for_file, because the terminal runs the script apart from the launch call.
  EXPECT_EQ(test::wait_for_file(ran), (tool_dir / "claude").string() + " on node v22.19.0\n");
}

TEST(LaunchScriptText, ToolFolderComesAfterTheProfileAndPathLines) {
  // Positional fields: the home, two empty lists, the command, and a tool folder holding a single
  // quote to test shell quoting.
  LaunchScript script{"/home/u", {}, {}, "claude", "/home/u/it's/bin"};
  auto lines = test::split_at(launch_script_text(script));
  ASSERT_EQ(lines.size(), 10u);
  // Index 7 is a fixed PATH prefix; the tool folder must come after it so that it ends up first.
  EXPECT_TRUE(lines[7].starts_with("export PATH=\"/opt/homebrew/bin:"));
  // The apostrophe is written as '\'' inside single quotes, so the shell sees the path unchanged.
  EXPECT_EQ(lines[8], "export PATH='/home/u/it'\\''s/bin':\"$PATH\"");
  EXPECT_EQ(lines[9], "claude; exec $SHELL");
  script.tool_dir.clear();
  // With no tool folder only the PATH line for it is dropped: 10 lines become 9.
  EXPECT_EQ(test::split_at(launch_script_text(script)).size(), 9u);
}

}  // namespace
}  // namespace orvane
