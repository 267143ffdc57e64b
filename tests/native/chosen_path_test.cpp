// A command-line tool installed where no list looks, given to Orvane with "指定路径": each later run of
// orvane-cli (a new process, as after a restart) detects, verifies and launches it from there; a removed
// executable is reported, never dropped in silence; forgetting the path goes back to the usual places.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "catalogue/probe.h"
#include "support/cli_session.h"
#include "support/stub_relay.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::CliRun;
using test::run_cli;

struct ChosenPath : ::testing::Test, test::HeadlessPlace {
  test::TempDir elsewhere;  // a folder no list of install places knows

  CliRun set_path(const std::string& tool, const std::string& path) {
    return run_cli({"set_tool_path", json{{"toolId", tool}, {"path", path}}.dump()});
  }
  json codex_state() {
    CliRun run = run_cli({"get_tool_runtime_state"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    const json state = json::parse(run.out);
    for (const json& tool : state["tools"])
      if (tool["id"] == "codex") return tool;
    ADD_FAILURE() << "no codex in the status";
    return json::object();
  }
  fs::path settings_file() const { return home.path() / ".local/share/orvane/settings.json"; }
};

TEST_F(ChosenPath, WhatCannotBeTheToolIsRefusedAndNothingIsStored) {
  const fs::path folder = elsewhere.path() / "folder";
  fs::create_directories(folder);
  const fs::path plain = elsewhere.path() / "plain";
  test::write_file(plain, "not a program\n");
  const fs::path silent = test::write_fake_executable(elsewhere.path(), "silent", "exit 0\n");
  const fs::path good = test::write_fake_executable(elsewhere.path(), "my-codex", "echo codex-cli 0.98.0\n");
  // Anyone may put another program in these places: a folder open to all without the sticky bit, and a
  // file open to all.
  const fs::path open_folder = elsewhere.path() / "open";
  fs::create_directories(open_folder);
  ::chmod(open_folder.c_str(), 0777);
  const fs::path in_open = test::write_fake_executable(open_folder, "codex", "echo codex-cli 0.98.0\n");
  const fs::path writable = test::write_fake_executable(elsewhere.path(), "codex-rw", "echo codex-cli 0.98.0\n");
  ::chmod(writable.c_str(), 0777);
  struct Case {
    std::string tool, path, error;
  };
  const std::vector<Case> cases = {
      {"codex", "", "路径不能为空"},
      {"codex", "bin/codex", "请填写完整路径（以 / 开头）"},
      {"codex", "/nonexistent/codex", "找不到该文件：/nonexistent/codex"},
      {"codex", folder.string(), "不是可执行文件：" + folder.string()},
      {"codex", plain.string(), "该文件没有执行权限：" + plain.string()},
      {"codex", silent.string(), "无法运行该文件（--version 没有输出）：" + silent.string()},
      {"codex", in_open.string(), "文件夹 " + open_folder.string() + " 任何人都能写入"},
      {"codex", writable.string(), "该文件任何人都能改写，不能用作工具：" + writable.string()},
      {"cursor", good.string(), "只有命令行工具可以指定路径"},
      {"nosuch", good.string(), "不支持的工具"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool + " " + c.path);
    CliRun run = set_path(c.tool, c.path);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(settings_file()));
  EXPECT_EQ(codex_state()["installed"], false);
}

// A damaged settings file is named and left as it is, never replaced by one that holds only the new path.
TEST_F(ChosenPath, ADamagedSettingsFileIsNeverWrittenOver) {
  const fs::path good = test::write_fake_executable(elsewhere.path(), "my-codex", "echo codex-cli 0.98.0\n");
  for (const std::string& damaged : {std::string("{\"toolPaths\": {\"claude\": \"/opt/c\"}"), std::string("[1]"),
                                     "{\"pad\": \"" + std::string(2 << 20, 'x') + "\"}"}) {
    test::write_file(settings_file(), damaged);
    ::chmod(settings_file().parent_path().c_str(), 0700);
    CliRun run = set_path("codex", good.string());
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.err.find("设置文件 " + settings_file().string() + " 已损坏"), std::string::npos) << run.err;
    EXPECT_EQ(test::read_file(settings_file()), damaged);
    EXPECT_EQ(codex_state()["installed"], false);
  }
}

TEST_F(ChosenPath, IsDetectedVerifiedAndLaunchedFromThereUntilForgotten) {
  if (!test::kNode) GTEST_SKIP() << "Node.js is not on PATH; the stand-in tool needs it";
  // A wrapper under a name of its own, in a folder that is not on PATH.
  const fs::path wrapper = test::write_fake_executable(
      elsewhere.path(), "codex-wrapper",
      "[ $# -eq 0 ] && { echo \"$0\" > '" + (elsewhere.path() / "launched").string() + "'; exit 0; }\n"
      "exec '" + *test::kNode + "' '" + ORVANE_SOURCE_DIR + "/tests/fake-tools/tool.mjs' codex \"$@\"\n");

  ASSERT_EQ(set_path("codex", wrapper.string()).exit_status, 0);
  EXPECT_EQ(test::mode_of(settings_file()), 0600u);
  json state = codex_state();
  EXPECT_EQ(state["installed"], true);
  EXPECT_EQ(state["installedPath"], wrapper.string());
  EXPECT_EQ(state["chosenPath"], wrapper.string());
  EXPECT_EQ(state["chosenPathMissing"], false);
  EXPECT_NE(state["version"].get<std::string>().find("1.0.0"), std::string::npos) << state.dump();

  // Verify runs the chosen program against the relay the profile names.
  test::StubRelay relay;
  CliRun use = run_cli({"use", "codex", "--key-stdin"}, std::string(test::kGoodKey));
  ASSERT_EQ(use.exit_status, 0) << use.err;
  const fs::path config = home.path() / ".codex/config.toml";
  std::string text = test::read_file(config).value_or("");
  const size_t at = text.find("base_url = \"");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, text.find('"', at + 12) + 1 - at, "base_url = \"" + relay.base_url() + "\"");
  test::write_file(config, text);
  CliRun verified = run_cli({"verify", "codex"});
  EXPECT_EQ(verified.exit_status, 0) << verified.out << verified.err;
  ASSERT_EQ(relay.seen().size(), 1u);
  EXPECT_EQ(relay.seen()[0].key, test::kGoodKey);

  // Launched from there, under its own name.
  CliRun launched = run_cli({"launch", "codex"});
  EXPECT_EQ(launched.exit_status, 0) << launched.err;
  EXPECT_EQ(test::read_file(elsewhere.path() / "launched").value_or(""), wrapper.string() + "\n");

  // Removed: the status says so, and launch and verify name the path instead of running anything else.
  fs::remove(wrapper);
  test::write_fake_executable(bin.path(), "codex", "echo codex-cli 0.98.0\n");  // another one on PATH
  state = codex_state();
  EXPECT_EQ(state["chosenPathMissing"], true);
  EXPECT_EQ(state["statusText"], "指定的路径已不存在");
  EXPECT_EQ(state["chosenPath"], wrapper.string());
  CliRun launch = run_cli({"launch", "codex"});
  EXPECT_EQ(launch.exit_status, 1);
  EXPECT_NE(launch.err.find("指定的路径已不存在：" + wrapper.string()), std::string::npos) << launch.err;

  // Forgotten: the one on PATH is found again.
  ASSERT_EQ(run_cli({"forget_tool_path", json{{"toolId", "codex"}}.dump()}).exit_status, 0);
  state = codex_state();
  EXPECT_EQ(state["chosenPath"], nullptr);
  EXPECT_EQ(state["chosenPathMissing"], false);
  EXPECT_EQ(state["installedPath"], (bin.path() / "codex").string());
}

}  // namespace
}  // namespace orvane
