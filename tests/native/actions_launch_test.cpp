#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "actions/launch.h"
#include "catalogue/probe.h"
#include "support/fixtures.h"
#include "support/recording_fakes.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// What the fake tool saw when the launch script started it.
struct ToolRun {
  std::map<std::string, std::string> env;
  std::vector<std::string> args;
  std::string pwd;
};

// A temporary HOME, TMPDIR and private runtime folder, a fake terminal that records its arguments and then
// runs the script as it was asked to, fake tools that print their environment, and a fake user shell that
// marks the end.
struct LaunchPlace : test::FakePrograms {
  TempDir work;
  fs::path home;
  test::ScopedEnv home_env{"HOME", home.string()};
  test::ScopedEnv tmpdir{"TMPDIR", (work.path() / "tmp").string()};
  const fs::path runtime = work.path() / "run";
  test::ScopedEnv runtime_env{"XDG_RUNTIME_DIR", runtime.string()};
  test::ScopedEnv shell{"SHELL", (bin.path() / "fake-shell").string()};

  explicit LaunchPlace(const std::string& home_name = "home")
      : test::FakePrograms("/usr/bin:/bin"), home(work.path() / home_name) {
    fs::create_directories(home);
    fs::create_directories(work.path() / "tmp");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    record("x-terminal-emulator", "shift\nexec \"$@\"");  // -e bash <script>
    // Written aside and renamed, so that a waiting test never reads the file half-written.
    const std::string reached = log.path().string() + "/shell.reached";
    const std::string marks_end = "pwd > '" + reached + ".tmp' && mv '" + reached + ".tmp' '" + reached + "'\n";
    test::write_fake_executable(bin.path(), "fake-shell", marks_end);
  }

  void add_tool(const std::string& command) const {
    const std::string out = (log.path() / "tool").string();
    test::write_fake_executable(bin.path(), command,
                                "/usr/bin/env -0 > '" + out +
                                    ".env'\n"
                                    "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" +
                                    out +
                                    ".args'\n"
                                    "pwd > '" +
                                    out + ".pwd'\n");
  }

  // The launch script puts /opt/homebrew/bin and /usr/local/bin before PATH; a real tool there would
  // be started instead of the fake.
  static bool real_tool_shadows(const std::string& command) {
    return fs::exists("/opt/homebrew/bin/" + command) || fs::exists("/usr/local/bin/" + command);
  }

  ToolRun launch(const std::string& tool_id, const std::string& command) const {
    add_tool(command);
    auto launched = launch_tool(tool_id);
    EXPECT_TRUE(launched) << launched.error();
    ToolRun run;
    if (!test::wait_for_file(log.path() / "shell.reached")) {
      ADD_FAILURE() << "the window did not end in the user's shell";
      return run;
    }
    for (const std::string& entry :
         test::split_at(test::read_file(log.path() / "tool.env").value_or(""), '\0')) {
      size_t eq = entry.find('=');
      if (eq != std::string::npos) run.env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    run.args = test::split_at(test::read_file(log.path() / "tool.args").value_or(""), '\0');
    run.pwd = test::read_file(log.path() / "tool.pwd").value_or("");
    return run;
  }
};

void set_all(const std::vector<const char*>& names, const char* value,
             std::vector<std::unique_ptr<test::ScopedEnv>>& keep) {
  for (const char* name : names) keep.push_back(std::make_unique<test::ScopedEnv>(name, value));
}

#define SKIP_IF_REAL_TOOL(command) \
  if (LaunchPlace::real_tool_shadows(command)) GTEST_SKIP() << "a real " << command << " would be started"

TEST(LaunchRun, ClaudeRunsOnExactlyTheValuesOfItsSettingsFile) {
  SKIP_IF_REAL_TOOL("claude");
  LaunchPlace place;
  std::vector<std::unique_ptr<test::ScopedEnv>> user_vars;
  set_all({"ANTHROPIC_API_KEY", "ANTHROPIC_AUTH_TOKEN", "ANTHROPIC_BASE_URL", "ANTHROPIC_MODEL",
           "ANTHROPIC_DEFAULT_OPUS_MODEL", "ANTHROPIC_DEFAULT_SONNET_MODEL", "ANTHROPIC_DEFAULT_HAIKU_MODEL",
           "OPENAI_API_KEY"},
          "from-user", user_vars);
  const std::string token = "sk-it's \"q\" $HOME `id` \\ end  two  spaces";
  test::write_file(place.home / ".claude" / "settings.json",
                   nlohmann::json{{"model", "claude-sonnet-5"},
                                  {"env",
                                   {{"ANTHROPIC_BASE_URL", "https://relay.example/v1"},
                                    {"ANTHROPIC_AUTH_TOKEN", token},
                                    {"ANTHROPIC_DEFAULT_OPUS_MODEL", 5},
                                    {"ANTHROPIC_DEFAULT_HAIKU_MODEL", "haiku $x"},
                                    {"ANTHROPIC_MODEL", "not-this-one"}}}}
                       .dump());

  ToolRun run = place.launch("claude", "claude");
  EXPECT_EQ(run.env["ANTHROPIC_BASE_URL"], "https://relay.example/v1");
  EXPECT_EQ(run.env["ANTHROPIC_AUTH_TOKEN"], token);
  EXPECT_EQ(run.env["ANTHROPIC_DEFAULT_HAIKU_MODEL"], "haiku $x");
  EXPECT_EQ(run.env["ANTHROPIC_MODEL"], "claude-sonnet-5");
  for (const char* gone :
       {"ANTHROPIC_API_KEY", "ANTHROPIC_DEFAULT_OPUS_MODEL", "ANTHROPIC_DEFAULT_SONNET_MODEL"})
    EXPECT_FALSE(run.env.contains(gone)) << gone;
  EXPECT_EQ(run.env["OPENAI_API_KEY"], "from-user");  // another family: left alone
  EXPECT_TRUE(run.args.empty());
  EXPECT_EQ(run.pwd, place.home.string() + "\n");
  EXPECT_EQ(place.last_arg_of("x-terminal-emulator").parent_path(), place.runtime);
  EXPECT_TRUE(fs::is_empty(place.runtime));  // the key does not outlive the start
}

TEST(LaunchRun, GeminiExportsTheKeyAndEndpointOfItsEnvFile) {
  SKIP_IF_REAL_TOOL("gemini");
  LaunchPlace place;
  std::vector<std::unique_ptr<test::ScopedEnv>> user_vars;
  set_all({"GEMINI_API_KEY", "GOOGLE_API_KEY", "GOOGLE_GEMINI_BASE_URL"}, "from-user", user_vars);
  const std::string key = "k'e y $HOME \\x \"q\"";
  test::write_file(place.home / ".gemini" / ".env",
                   "GEMINI_API_KEY=old\r\nexport OTHER=1\n  GEMINI_API_KEY=" + key +
                       "\nGOOGLE_GEMINI_BASE_URL=https://relay.example/v1");
  ToolRun run = place.launch("gemini", "gemini");
  EXPECT_EQ(run.env["GEMINI_API_KEY"], key);
  EXPECT_EQ(run.env["GOOGLE_GEMINI_BASE_URL"], "https://relay.example/v1");
  EXPECT_FALSE(run.env.contains("GOOGLE_API_KEY"));
}

TEST(LaunchRun, GeminiWithoutEnvFileStartsWithNoneOfItsVariables) {
  SKIP_IF_REAL_TOOL("gemini");
  LaunchPlace place;
  std::vector<std::unique_ptr<test::ScopedEnv>> user_vars;
  set_all({"GEMINI_API_KEY", "GOOGLE_API_KEY", "GOOGLE_GEMINI_BASE_URL"}, "from-user", user_vars);
  ToolRun run = place.launch("gemini", "gemini");
  for (const char* gone : {"GEMINI_API_KEY", "GOOGLE_API_KEY", "GOOGLE_GEMINI_BASE_URL"})
    EXPECT_FALSE(run.env.contains(gone)) << gone;
}

TEST(LaunchRun, CodebuddyModelIsOneShellWord) {
  SKIP_IF_REAL_TOOL("codebuddy");
  LaunchPlace place;
  test::ScopedEnv user_key("CODEBUDDY_API_KEY", "from-user");
  test::write_file(place.home / ".codebuddy" / "models.json",
                   R"({"models":[{"id":"gpt-5.5 'x' $y;echo z"},{"id":"second"}]})");
  ToolRun run = place.launch("codebuddy", "codebuddy");
  EXPECT_EQ(run.args, (std::vector<std::string>{"--model", "gpt-5.5 'x' $y;echo z"}));
  EXPECT_FALSE(run.env.contains("CODEBUDDY_API_KEY"));
}

TEST(LaunchRun, OpenclawChatsWithoutTheOpenaiVariables) {
  SKIP_IF_REAL_TOOL("openclaw");
  LaunchPlace place;
  std::vector<std::unique_ptr<test::ScopedEnv>> user_vars;
  set_all({"OPENAI_API_KEY", "OPENAI_BASE_URL", "OPENAI_API_BASE", "ANTHROPIC_API_KEY"}, "", user_vars);
  ToolRun run = place.launch("openclaw", "openclaw");
  EXPECT_EQ(run.args, (std::vector<std::string>{"chat"}));
  for (const char* gone : {"OPENAI_API_KEY", "OPENAI_BASE_URL", "OPENAI_API_BASE"})
    EXPECT_FALSE(run.env.contains(gone)) << gone;
  EXPECT_TRUE(run.env.contains("ANTHROPIC_API_KEY"));
}

TEST(LaunchRun, AHomeWithQuotesNeitherBreaksTheScriptNorRunsAnything) {
  SKIP_IF_REAL_TOOL("codex");
  LaunchPlace place("it's $HOME; touch INJECTED; echo '");
  ASSERT_EQ(chdir(place.work.path().c_str()), 0);
  ToolRun run = place.launch("codex", "codex");
  EXPECT_EQ(run.pwd, place.home.string() + "\n");
  EXPECT_FALSE(fs::exists(place.work.path() / "INJECTED"));
  EXPECT_FALSE(fs::exists(place.home / "INJECTED"));
  EXPECT_EQ(test::read_file(place.log.path() / "shell.reached"), place.home.string() + "\n");
}

TEST(LaunchTool, OpenclawScriptFromOrvaneCli) {
  LaunchPlace place;
  // This terminal only records: the script stays for inspection.
  place.record("x-terminal-emulator");
  auto run =
      run_with_time_limit({ORVANE_BINARY_DIR "/orvane-cli", "launch_tool", R"({"toolId":"openclaw"})"}, 20);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->exit_status, 0) << run->err;
  EXPECT_EQ(run->out, "true\n");
  const fs::path script = place.last_arg_of("x-terminal-emulator");
  EXPECT_EQ(script.parent_path(), place.runtime);
  EXPECT_EQ(place.args_of("x-terminal-emulator"), "-e\nbash\n" + script.string() + "\n");
  auto text = test::read_file(script);
  ASSERT_TRUE(text);
  auto lines = test::split_at(*text);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[1], "rm -f -- \"$0\"");
  EXPECT_EQ(lines[2], "cd '" + place.home.string() + "'");
  EXPECT_EQ(lines[8], "unset OPENAI_API_KEY 2>/dev/null");
  EXPECT_EQ(lines[11], "openclaw chat; exec $SHELL");
}

TEST(LaunchTool, AppsAndEditorsOpenLikeADoubleClick) {
  LaunchPlace place;
  place.record("xdg-open");

  auto missing = launch_tool("cursor");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "未检测到安装，请先安装");

  // An editor's launcher on PATH is started directly (xdg-open does not run programs).
  place.record("cursor");
  ASSERT_TRUE(launch_tool("cursor"));
  EXPECT_EQ(place.args_of("cursor"), "");

  fs::create_directories(place.home / "Applications" / "Claude.app");
  ASSERT_TRUE(launch_tool("claudedesktop"));
  EXPECT_EQ(place.args_of("xdg-open"), (place.home / "Applications" / "Claude.app").string() + "\n");
  EXPECT_TRUE(fs::is_empty(place.runtime));  // no script for apps and editors

  fs::remove(place.bin.path() / "xdg-open");
  test::ScopedEnv no_opener("PATH", place.bin.path().string());
  auto unopened = launch_tool("claudedesktop");
  ASSERT_FALSE(unopened);
  EXPECT_EQ(unopened.error(), "打开失败: No such file or directory (os error 2)");
}

TEST(LaunchTool, RefusalsBeforeAnythingIsWritten) {
  LaunchPlace place;
  fs::create_directories(place.home / "Applications" / "Codex.app");
  struct Case {
    const char* id;
    const char* error;
  };
  const Case cases[] = {{"Claude", "不支持的工具"},
                        {"aider", "不支持的工具"},
                        {"", "不支持的工具"},
                        {"codexdesktop", "Codex 桌面端仅支持 Windows"},
                        {"workbuddy", "未检测到安装，请先安装"}};
  for (const Case& c : cases) {
    auto result = launch_tool(c.id);
    ASSERT_FALSE(result) << c.id;
    EXPECT_EQ(result.error(), c.error) << c.id;
  }
  EXPECT_TRUE(fs::is_empty(place.runtime));
}

TEST(ClaudeExports, OnlyStringMembersInTheirOrder) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.json";
  struct Case {
    const char* text;  // nullptr: no file
    std::vector<std::pair<std::string, std::string>> exports;
  };
  const Case cases[] = {
      {nullptr, {}},
      {"not json", {}},
      {R"(["model"])", {}},
      {R"({"model":"m","env":{"ANTHROPIC_BASE_URL":"u","ANTHROPIC_AUTH_TOKEN":7}})",
       {{"ANTHROPIC_BASE_URL", "u"}, {"ANTHROPIC_MODEL", "m"}}},
      {R"({"env":{"ANTHROPIC_MODEL":"e","ANTHROPIC_DEFAULT_HAIKU_MODEL":"h","ANTHROPIC_DEFAULT_OPUS_MODEL":"o",
           "ANTHROPIC_DEFAULT_SONNET_MODEL":null,"ANTHROPIC_AUTH_TOKEN":"t"}})",
       {{"ANTHROPIC_AUTH_TOKEN", "t"},
        {"ANTHROPIC_DEFAULT_OPUS_MODEL", "o"},
        {"ANTHROPIC_DEFAULT_HAIKU_MODEL", "h"},
        {"ANTHROPIC_MODEL", "e"}}},
      {R"({"model":{"id":"x"},"env":"ANTHROPIC_BASE_URL=u"})", {}},
      {R"({"model":true,"env":{"ANTHROPIC_MODEL":"from-env"}})", {{"ANTHROPIC_MODEL", "from-env"}}},
  };
  for (const Case& c : cases) {
    fs::remove(file);
    if (c.text) test::write_file(file, c.text);
    std::vector<std::pair<std::string, std::string>> got;
    for (const EnvExport& e : claude_exports(file)) got.emplace_back(e.name, e.value);
    EXPECT_EQ(got, c.exports) << (c.text ? c.text : "(no file)");
  }
}

TEST(CodebuddyModel, FirstModelIdWhenItIsAString) {
  TempDir dir;
  const fs::path file = dir.path() / "models.json";
  struct Case {
    const char* text;
    std::optional<std::string> model;
  };
  const Case cases[] = {
      {nullptr, std::nullopt},
      {R"({"models":[{"id":"gpt-5.5"},{"id":"b"}]})", "gpt-5.5"},
      {R"({"models":[]})", std::nullopt},
      {R"({"models":["gpt-5.5"]})", std::nullopt},
      {R"({"models":[{"id":5}]})", std::nullopt},
      {R"({"models":{"id":"x"}})", std::nullopt},
      {R"([{"models":[{"id":"x"}]}])", std::nullopt},
      {"{", std::nullopt},
  };
  for (const Case& c : cases) {
    fs::remove(file);
    if (c.text) test::write_file(file, c.text);
    EXPECT_EQ(configured_model(*find_tool("codebuddy"), file), c.model) << (c.text ? c.text : "(no file)");
  }
}

TEST(GeminiExports, LastNameValueLineWins) {
  TempDir dir;
  const fs::path file = dir.path() / ".env";
  EXPECT_TRUE(env_file_exports(file, find_tool("gemini")->launch.exports.names).empty());
  test::write_file(
      file, "OTHER=1\n# GEMINI_API_KEY=commented\nexport GEMINI_API_KEY=exported\nGEMINI_API_KEY =spaced\n");
  EXPECT_TRUE(env_file_exports(file, find_tool("gemini")->launch.exports.names).empty());
  test::write_file(file, "GOOGLE_GEMINI_BASE_URL=b1\nGEMINI_API_KEY=a=b\r\nGOOGLE_GEMINI_BASE_URL=\n");
  auto exports = env_file_exports(file, find_tool("gemini")->launch.exports.names);
  ASSERT_EQ(exports.size(), 2u);
  EXPECT_EQ(exports[0].name, "GEMINI_API_KEY");
  EXPECT_EQ(exports[0].value, "a=b");
  EXPECT_EQ(exports[1].name, "GOOGLE_GEMINI_BASE_URL");
  EXPECT_EQ(exports[1].value, "");
}

}  // namespace
}  // namespace orvane
