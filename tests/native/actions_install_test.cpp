#include <gtest/gtest.h>

#include "actions/install.h"
#include "app/settings.h"
#include "support/fixtures.h"
#include "support/recording_fakes.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

struct InstallPlace : test::FakePrograms {
  TempDir tmp;
  test::ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
  test::ScopedEnv runtime{"XDG_RUNTIME_DIR", std::nullopt};
  InstallPlace() {
    record("x-terminal-emulator");
    record("xdg-open");
  }
};

TEST(InstallAction, EveryCommandRowRunsItsExactLineInAnInstallScript) {
  const std::string npm_tail = std::string("@latest --registry ") + settings::npm_registry_mirror;
  const std::string pip_tail = std::string(" -i ") + settings::pypi_mirror;
  struct Case {
    const char* id;
    const char* shown;  // the name after "正在安装："
    std::string line;
  };
  const Case cases[] = {
      {"claude", "Claude Code", "npm install -g @anthropic-ai/claude-code" + npm_tail},
      {"codex", "Codex CLI", "npm install -g @openai/codex" + npm_tail},
      {"gemini", "Gemini CLI", "npm install -g @google/gemini-cli" + npm_tail},
      {"opencode", "OpenCode", "npm install -g opencode-ai" + npm_tail},
      {"qwencode", "Qwen Code", "npm install -g @qwen-code/qwen-code" + npm_tail},
      {"codebuddy", "CodeBuddy Code", "npm install -g @tencent-ai/codebuddy-code" + npm_tail},
      {"openclaw", "OpenClaw", "npm install -g openclaw" + npm_tail},
      {"nanobot", "Nanobot", "python3 -m pip install -U nanobot-ai" + pip_tail},
      {"hermes", "Hermes Agent", "python3 -m pip install -U hermes-agent" + pip_tail},
      {"aider", "aider", "python3 -m pip install -U aider-chat" + pip_tail},
      {"zeroclaw", "ZeroClaw", "cargo install zeroclaw"},
      {"picoclaw", "PicoClaw",
       std::string("GOPROXY=") + settings::go_proxy_mirror + ",direct go install " +
           "github.com/sipeed/picoclaw/cmd/picoclaw@latest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    InstallPlace place;
    ASSERT_TRUE(run_tool_install_action(c.id));
    const fs::path script = place.last_arg_of("x-terminal-emulator");
    EXPECT_EQ(place.args_of("x-terminal-emulator"), "-e\nbash\n" + script.string() + "\n");
    EXPECT_TRUE(script.filename().string().starts_with(std::string("orvane_install_") + c.id + "_"))
        << script;
    auto text = test::read_file(script);
    ASSERT_TRUE(text);
    auto lines = test::split_at(*text);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[6], std::string("echo \"正在安装：") + c.shown + "\"");
    EXPECT_EQ(lines[9], c.line);
    EXPECT_EQ(lines[14], "exec $SHELL");
  }
}

TEST(InstallAction, EveryPageRowOpensItsPageAndWritesNoScript) {
  struct Case {
    const char* id;
    const char* page;
  };
  const Case cases[] = {
      {"cursor", "https://cursor.com"},
      {"vscode", "https://code.visualstudio.com"},
      {"windsurf", "https://windsurf.com/editor"},
      {"trae", "https://www.trae.ai"},
      {"traecn", "https://www.trae.cn"},
      {"qoder", "https://qoder.com"},
      {"claudedesktop", "https://claude.ai/download"},
      {"codexdesktop", "https://openai.com/codex"},
      {"workbuddy", "https://www.workbuddy.ai"},
      {"clawx", "https://github.com/ValueCell-ai/ClawX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(std::string_view(c.page).starts_with("https://"));
    InstallPlace place;
    ASSERT_TRUE(run_tool_install_action(c.id));
    EXPECT_EQ(place.args_of("xdg-open"), std::string(c.page) + "\n");
    EXPECT_TRUE(fs::is_empty(place.tmp.path()));
    EXPECT_FALSE(place.ran("x-terminal-emulator"));
  }
}

TEST(InstallAction, UnknownOrWronglyCasedIdsAreNotSupported) {
  InstallPlace place;
  for (const char* id : {"", "Claude", "CLAUDE", "claude ", "java", "aider2"}) {
    auto result = run_tool_install_action(id);
    ASSERT_FALSE(result) << id;
    EXPECT_EQ(result.error(), "不支持的工具") << id;
  }
  EXPECT_TRUE(fs::is_empty(place.tmp.path()));
}

TEST(InstallAction, PageThatCannotBeOpenedSaysSo) {
  InstallPlace place;
  fs::remove(place.bin.path() / "xdg-open");
  auto result = run_tool_install_action("clawx");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "打开下载页面失败: No such file or directory (os error 2)");
}

TEST(UninstallTool, OnlyWindowsAndNothingTouched) {
  TempDir home;
  test::ScopedEnv home_env("HOME", home.path().string());
  test::write_file(home.path() / ".claude" / "settings.json", "{}");
  for (const char* id : {"claude", "", "nope"}) {
    auto result = uninstall_tool(id);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "仅 Windows 支持");
  }
  EXPECT_EQ(test::read_file(home.path() / ".claude" / "settings.json"), "{}");
}

}  // namespace
}  // namespace orvane
