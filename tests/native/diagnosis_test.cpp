/*
 * Tests diagnose_inner, repair and tool_env_conflicts against a DiagnosisPlace, which holds a
 * temporary home and bin folder. Each test writes config files, process variables and small
 * executables into that place, then calls the code under test. Issue lists are compared as
 * "id/severity" strings in the order diagnose_inner returns them. repair takes an issue key of the
 * form "env:", "runtime:" or "config:" plus a name, and answers either a success text or an error
 * text.
 */
#include <gtest/gtest.h>

#include "diagnosis/diagnose.h"
#include "diagnosis/repair.h"
#include "environment/environment_scan.h"
#include "support/doctor_place.h"
#include "support/recording_fakes.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

using DiagnosisPlace = test::DoctorPlace;

// Each issue becomes one string such as "env:OPENAI_API_KEY/high", so a whole issue list compares
// as a single vector and its order is checked too.
std::vector<std::string> ids_of(const std::vector<DiagnoseIssue>& issues) {
  std::vector<std::string> ids;
  for (const DiagnoseIssue& issue : issues) ids.push_back(issue.id + "/" + issue.severity);
  return ids;
}

// With no tool given, the set keys come out in a fixed list order, not in the order they were set:
// OPENAI is reported before CODEBUDDY although CODEBUDDY was set first. claude, cursor and an
// unknown id get no env issue even though keys are set.
TEST(Diagnose, VariablesOfTheToolOnlyInListOrder) {
  DiagnosisPlace place;
  // Node is present at a recent version, so no runtime issue mixes into the env results.
  place.node_prints("v24.1.0");
  place.set("CODEBUDDY_API_KEY", "x");
  place.set("OPENAI_API_KEY", "y");
  place.set("GEMINI_API_KEY", "");          // empty counts as set
  place.set("GOOGLE_API_KEY", "\xff\xfe");  // not valid text: does not count
  struct Case {
    std::optional<std::string> tool;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {std::nullopt, {"env:OPENAI_API_KEY/high", "env:CODEBUDDY_API_KEY/high", "env:GEMINI_API_KEY/high"}},
      {"codex", {"env:OPENAI_API_KEY/high"}},
      {"workbuddy", {"env:CODEBUDDY_API_KEY/high"}},
      {"gemini", {"env:GEMINI_API_KEY/high"}},
      {"claude", {}},
      {"cursor", {}},
      {"nonsense", {}},
  };
  // value_or labels the all-tools case "(all)" in a failure message.
  for (const Case& c : cases) EXPECT_EQ(ids_of(diagnose_inner(c.tool)), c.ids) << c.tool.value_or("(all)");

  // Parsing the expected text and dumping it again means the line breaks inside the raw string
  // don't matter. The JSON form uses the camelCase key fixLabel.
  Value first = to_json(diagnose_inner(std::string("codex"))[0]);
  EXPECT_EQ(first.dump(), Value::parse(R"({"id":"env:OPENAI_API_KEY","kind":"env","severity":"high",
              "title":"环境变量 OPENAI_API_KEY 会覆盖中转配置",
              "detail":"OPENAI_API_KEY 设置在：当前进程环境。从 Orvane 启动时会自动屏蔽它，不影响这里的启动；但你自己打开的终端里，它会盖掉 Orvane 写的配置，导致工具连不上或连到别处。点「清除」注释掉启动文件里的定义（先备份到 ~/.orvane/repair-backup.txt）。",
              "fixable":true,"fixLabel":"清除"})")
                              .dump());
}

// Every config file is malformed and no runtime is on PATH, yet only config issues appear, so with
// no tool chosen the runtime check is not made. The issues follow tool-list order, ending with
// workbuddy.
TEST(Diagnose, AllToolsGetTheSyntaxCheckAndNoRuntimeCheck) {
  DiagnosisPlace place;  // no node, python or go on PATH
  place.write(".claude/settings.json", "{");
  place.write(".codex/config.toml", "= broken");
  place.write(".gemini/settings.json", "");
  place.write(".config/opencode/opencode.json", "[1,");
  place.write(".openclaw/openclaw.json", "nope");
  place.write(".hermes/config.yaml", "a: [");
  place.write(".qwen/settings.json", "{\"a\":}");
  // A YAML stream of two documents counts as unparsable even though each document on its own is
  // valid.
  place.write(".aider.conf.yml", "a: 1\n---\nb: 2\n");  // two documents
  place.write(".zeroclaw/config.toml", "[a\n");
  place.write(".picoclaw/config.json", "{}}");
  place.write(".nanobot/config.json", "\"unterminated");
  place.write(".codebuddy/models.json", "{,}");
  EXPECT_EQ(
      ids_of(diagnose_inner(std::nullopt)),
      (std::vector<std::string>{"config:claude/medium", "config:codex/medium", "config:gemini/medium",
                                "config:opencode/medium", "config:openclaw/medium", "config:hermes/medium",
                                "config:qwencode/medium", "config:aider/medium", "config:zeroclaw/medium",
                                "config:picoclaw/medium", "config:nanobot/medium", "config:codebuddy/medium",
                                "config:workbuddy/medium"}));

  // The last issue is workbuddy's, and its detail names .codebuddy/models.json. The expected text
  // is built from place.home because the detail carries the full path under the temporary home.
  DiagnoseIssue issue = diagnose_inner(std::nullopt).back();
  EXPECT_EQ(issue.kind, "config");
  EXPECT_EQ(issue.title, "WorkBuddy 的配置文件可能损坏");
  EXPECT_EQ(issue.detail, "配置文件 " + (place.home.path() / ".codebuddy" / "models.json").string() +
                              " 语法无法解析，工具可能无法启动。可重置（备份为同名 .orvane-bak "
                              "后删除，再到工具卡片重新接入即可）。");
  EXPECT_EQ(issue.fix_label, "重置");
  EXPECT_TRUE(issue.fixable);
}

// Node and a python3 that exits 0 are present, so only syntax can raise an issue here. Empty text
// passes as TOML and YAML but fails as JSON, and a bare number is valid JSON. "{}" is not TOML,
// and "a: 1" is YAML but not JSON.
TEST(Diagnose, EmptyFileIsValidTomlAndYamlButNotJson) {
  DiagnosisPlace place;
  place.node_prints("v24.1.0");
  test::write_fake_executable(place.bin.path(), "python3", "exit 0");
  struct Case {
    const char* tool;
    const char* file;
    const char* text;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"codex", ".codex/config.toml", "", {}},
      {"codexdesktop", ".codex/config.toml", "", {}},
      {"zeroclaw", ".zeroclaw/config.toml", "# only a comment\n", {}},
      {"hermes", ".hermes/config.yaml", "", {}},
      {"gemini", ".gemini/settings.json", "", {"config:gemini/medium"}},
      {"gemini", ".gemini/settings.json", "42", {}},  // any JSON value parses
      {"codex", ".codex/config.toml", "{}", {"config:codex/medium"}},
      {"nanobot", ".nanobot/config.json", "a: 1", {"config:nanobot/medium"}},
  };
  for (const Case& c : cases) {
    place.write(c.file, c.text);
    EXPECT_EQ(ids_of(diagnose_inner(std::string(c.tool))), c.ids) << c.tool << " " << c.text;
    // Removing the file lets the next case start clean, and it leaves gemini with no file at all
    // for the final check.
    fs::remove(place.home.path() / c.file);
  }
  EXPECT_TRUE(diagnose_inner(std::string("gemini")).empty());  // a missing file is no problem
}

// defaultProvider or defaultModel at the top level of an object is reported at high, even when its
// value is null. The same word nested under provider, or inside an array, is not reported. An
// unclosed object yields the medium syntax issue instead.
TEST(Diagnose, OpencodeOldFieldsOnlyWhenTheFileParses) {
  DiagnosisPlace place;
  place.node_prints("v22.19.0");
  struct Case {
    const char* text;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {R"({"defaultModel":"gpt"})", {"config:opencode/high"}},
      {R"({"defaultProvider":null,"model":"ov/gpt-5.5"})", {"config:opencode/high"}},
      {R"({"model":"ov/gpt-5.5","provider":{"defaultModel":"x"}})", {}},
      {R"(["defaultModel"])", {}},
      // OpenCode reads comments and trailing commas: such a file is no broken file.
      {"{\"defaultModel\":\"gpt\", // old\n}", {"config:opencode/high"}},
      {R"({"defaultModel":"gpt")", {"config:opencode/medium"}},
  };
  for (const Case& c : cases) {
    place.write(".config/opencode/opencode.json", c.text);
    auto issues = diagnose_inner(std::string("opencode"));
    EXPECT_EQ(ids_of(issues), c.ids) << c.text;
    // Only the high issue carries the old-field text; the medium one carries the syntax text.
    if (!issues.empty() && issues[0].severity == "high") {
      EXPECT_EQ(issues[0].title, "OpenCode 配置含已失效的旧字段");
      EXPECT_EQ(issues[0].detail,
                "opencode 不认识 defaultProvider / defaultModel，启动会报 Unrecognized "
                "keys。请重置后回工具卡片重新接入（新版会写成正确的 "
                "model: ov/… 格式）。");
    }
  }
}

// An issue arises only when models.providers.ov.api is a string other than "openai-completions",
// and the empty string counts. A number, another provider name, an array of providers or an empty
// object raise nothing.
TEST(Diagnose, OpenclawApiMustBeOpenaiCompletions) {
  DiagnosisPlace place;
  // v24.16.0 meets OpenClaw's least Node version, so no runtime issue joins the config issue.
  place.node_prints("v24.16.0");
  struct Case {
    const char* text;
    bool issue;
  };
  const Case cases[] = {
      {R"({"models":{"providers":{"ov":{"api":"anthropic-messages"}}}})", true},
      {R"({"models":{"providers":{"ov":{"api":""}}}})", true},
      {R"({"models":{"providers":{"ov":{"api":"openai-completions"}}}})", false},
      {R"({"models":{"providers":{"ov":{"api":7}}}})", false},
      {R"({"models":{"providers":{"other":{"api":"x"}}}})", false},
      {R"({"models":{"providers":[{"ov":{"api":"x"}}]}})", false},
      {R"({})", false},
  };
  for (const Case& c : cases) {
    place.write(".openclaw/openclaw.json", c.text);
    auto issues = diagnose_inner(std::string("openclaw"));
    // ASSERT stops this case on a wrong count before issues[0] is read.
    ASSERT_EQ(issues.size(), c.issue ? 1u : 0u) << c.text;
    if (c.issue) {
      EXPECT_EQ(issues[0].id, "config:openclaw");
      EXPECT_EQ(issues[0].severity, "high");
      EXPECT_EQ(issues[0].title, "OpenClaw 配置的接口类型不对");
    }
  }
  place.write(".openclaw/openclaw.json", R"({"models":{"providers":{"ov":{"api":"anthropic-messages"}}}})");
  // The detail quotes the api value currently in the file.
  EXPECT_EQ(diagnose_inner(std::string("openclaw"))[0].detail,
            "OpenClaw 的 provider api 应为 "
            "openai-completions，当前是「anthropic-messages」，会导致中转模型调不通。请重置后重新接入。");
}

// Only major and minor reach the title, so v24.15.9 shows as v24.15 and lies below 24.16.
// Surrounding spaces and a capital V are accepted. A missing or non-numeric minor reads as 0, so
// "V21" gives v21.0 and "v24.x" gives v24.0. Text with no version reads as no Node at all.
TEST(Diagnose, NodeVersionDecidesTheRuntimeIssue) {
  struct Case {
    const char* printed;  // nullptr: no node on PATH
    const char* title;    // nullptr: no issue
  };
  // OpenClaw's package asks for Node.js 24.16 or newer.
  const Case cases[] = {
      {"v24.15.9", "Node.js 版本过旧（v24.15）"},
      {"v24.16.0", nullptr},
      {"v26.1.0", nullptr},
      {"v18.20.4", "Node.js 版本过旧（v18.20）"},
      {"  V21 ", "Node.js 版本过旧（v21.0）"},
      {"v24.x", "Node.js 版本过旧（v24.0）"},
      {"not a version", "未检测到 Node.js"},
      {nullptr, "未检测到 Node.js"},
  };
  for (const Case& c : cases) {
    // A fresh place for each case gives each case its own PATH, with or without node.
    DiagnosisPlace place;
    if (c.printed) place.node_prints(c.printed);
    auto issues = diagnose_inner(std::string("openclaw"));
    const char* label = c.printed ? c.printed : "(none)";
    if (!c.title) {
      EXPECT_TRUE(issues.empty()) << label;
      continue;
    }
    ASSERT_EQ(issues.size(), 1u) << label;
    EXPECT_EQ(issues[0].id, "runtime:node");
    EXPECT_EQ(issues[0].kind, "runtime");
    EXPECT_EQ(issues[0].fix_label, "修复");
    EXPECT_EQ(issues[0].title, c.title) << label;
  }
}

// At v20.20.0 only qwencode and openclaw raise the issue: their least versions lie above 20.20,
// while the other tools' least versions do not.
TEST(Diagnose, EachNodeToolIsJudgedByItsOwnNeed) {
  DiagnosisPlace place;
  place.node_prints("v20.20.0");
  struct Case {
    const char* tool;
    std::vector<std::string> ids;
  };
  // The least versions come from each package's engines field; OpenCode and CodeBuddy state none.
  const Case cases[] = {{"claude", {}},   {"codex", {}},    {"codexdesktop", {}},
                        {"gemini", {}},   {"opencode", {}}, {"codebuddy", {}},
                        {"qwencode", {"runtime:node/high"}}, {"openclaw", {"runtime:node/high"}}};
  for (const Case& c : cases) EXPECT_EQ(ids_of(diagnose_inner(std::string(c.tool))), c.ids) << c.tool;
  // The detail states OpenClaw's least version, 24.16.
  EXPECT_EQ(diagnose_inner(std::string("openclaw"))[0].detail,
            "OpenClaw 要求 Node.js ≥ 24.16，版本过旧会「启动即闪退」。点「修复」打开安装窗口升级，装好后自动重新检测。");
}

// zeroclaw and cursor need no runtime. "Claude" is not a known id, so it gets nothing, although
// claude itself needs Node. codebuddy reports node because no node is put on PATH here.
TEST(Diagnose, EachToolChecksItsOwnRuntime) {
  DiagnosisPlace place;
  struct Case {
    const char* tool;
    std::vector<std::string> ids;
  };
  // Python and Go may sit in fixed system folders; diagnosis says what the environment scan says.
  auto missing = [](const char* runtime) {
    // The expectation for Python and Go asks detect_runtime on this machine: empty when the
    // runtime is installed, otherwise the high runtime id.
    return detect_runtime(runtime)->installed
               ? std::vector<std::string>{}
               : std::vector<std::string>{"runtime:" + std::string(runtime) + "/high"};
  };
  const std::vector<std::string> python_ids = missing("python");
  const Case bare[] = {{"picoclaw", missing("go")},
                       {"hermes", python_ids},
                       {"aider", python_ids},
                       {"codebuddy", {"runtime:node/high"}},
                       {"zeroclaw", {}},
                       {"cursor", {}},
                       {"Claude", {}}};
  for (const Case& c : bare) EXPECT_EQ(ids_of(diagnose_inner(std::string(c.tool))), c.ids) << c.tool;

  // With python3 and go on PATH, all four tools are clean, including nanobot, which is absent from
  // the bare list.
  test::write_fake_executable(place.bin.path(), "python3", "exit 0");
  test::write_fake_executable(place.bin.path(), "go", "exit 0");
  for (const char* tool : {"picoclaw", "hermes", "aider", "nanobot"})
    EXPECT_TRUE(diagnose_inner(std::string(tool)).empty()) << tool;

  // For a single tool the runtime issue comes before the config issue. claude needs Node, which
  // this place never gets.
  place.write(".claude/settings.json", "{");
  EXPECT_EQ(ids_of(diagnose_inner(std::string("claude"))),
            (std::vector<std::string>{"runtime:node/high", "config:claude/medium"}));
}

// A reset removes only the config file and copies it beside itself with .orvane-bak, replacing an
// older backup. auth.json in the same folder stays as it was.
TEST(Repair, ConfigResetKeepsABackupBeside) {
  DiagnosisPlace place;
  const fs::path config = place.home.path() / ".codex" / "config.toml";
  const fs::path backup = place.home.path() / ".codex" / "config.toml.orvane-bak";
  place.write(".codex/config.toml", "model = \"gpt-5.5\"\n");
  place.write(".codex/config.toml.orvane-bak", "older backup");
  place.write(".codex/auth.json", "{\"OPENAI_API_KEY\":\"k\"}");

  EXPECT_EQ(repair("config:codex"), "已重置：原文件备份为同名 .orvane-bak，回工具卡片重新接入即可。");
  EXPECT_FALSE(fs::exists(config));
  EXPECT_EQ(test::read_file(backup), "model = \"gpt-5.5\"\n");
  EXPECT_EQ(test::read_file(place.home.path() / ".codex" / "auth.json"), "{\"OPENAI_API_KEY\":\"k\"}");

  // With no file left, repair still succeeds and leaves the backup untouched rather than
  // overwriting it.
  ASSERT_TRUE(repair("config:codex"));  // nothing left to reset
  EXPECT_EQ(test::read_file(backup), "model = \"gpt-5.5\"\n");
}

// A directory at the backup path makes the backup write fail. repair then answers an error that
// starts with the backup-failure prefix and ends with ")". The config file still holds "{", so the
// reset stops before removing the file.
TEST(Repair, BackupThatCannotBeWrittenLeavesTheFile) {
  DiagnosisPlace place;
  place.write(".gemini/settings.json", "{");
  fs::create_directories(place.home.path() / ".gemini" / "settings.json.orvane-bak");
  auto result = repair("config:gemini");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("备份失败: ")) << result.error();
  EXPECT_TRUE(result.error().ends_with(")")) << result.error();
  EXPECT_EQ(test::read_file(place.home.path() / ".gemini" / "settings.json"), "{");
}

// Keys are routed by an exact lowercase prefix with nothing before it, so "Config:codex" and "
// config:codex" are unknown keys. Each prefix has its own error for a name it does not accept.
// Variable names, runtime names and tool ids all compare case-sensitively.
TEST(Repair, KeysAndTheirAnswers) {
  DiagnosisPlace place;
  place.write(".codex/config.toml", "x = 1\n");
  struct Case {
    const char* key;
    const char* error;
  };
  const Case cases[] = {
      {"env:", "未知的修复项"},
      {"env:PATH", "未知的修复项"},
      {"env:openai_api_key", "未知的修复项"},
      {"runtime:winget", "该项无需或无法自动安装"},
      {"runtime:", "该项无需或无法自动安装"},
      {"runtime:Node", "该项无需或无法自动安装"},
      {"config:", "不支持的工具"},
      {"config:cursor", "不支持的工具"},
      {"config:Codex", "不支持的工具"},
      {"Config:codex", "未知的修复项"},
      {"conf", "未知的修复项"},
      {"", "未知的修复项"},
      {"env", "未知的修复项"},
      {" config:codex", "未知的修复项"},
  };
  for (const Case& c : cases) {
    auto result = repair(c.key);
    ASSERT_FALSE(result) << c.key;
    EXPECT_EQ(result.error(), c.error) << c.key;
  }
  // The codex config is unchanged, so none of the refused keys reached a reset.
  EXPECT_EQ(test::read_file(place.home.path() / ".codex" / "config.toml"), "x = 1\n");
  // A variable defined nowhere: nothing to do, and it says so.
  EXPECT_EQ(repair("env:OPENAI_API_KEY"), "没有找到 OPENAI_API_KEY 的定义，无需清除。");
  EXPECT_FALSE(fs::exists(place.home.path() / ".orvane"));
}

// The answer says the installer's window is open only when the terminal program did not fail at once
// (a terminal client may hand the window to its server and end well at once).
TEST(Repair, RuntimeInstallWindowIsClaimedOnlyWhenTheTerminalDidNotFail) {
  struct Case {
    const char* terminal_then;
    bool opened;
    const char* answer;
  };
  const Case cases[] = {
      {"", true, "已打开 Node.js 的安装窗口，装好后 Orvane 会自动重新检测。"},
      {"exit 1", false, "启动安装失败: x-terminal-emulator 刚启动就退出了（退出码 1）"},
      {"kill -9 $$", false, "启动安装失败: x-terminal-emulator 刚启动就退出了（退出码 137）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal_then);
    test::FakePrograms programs;
    TempDir tmp;
    // TMPDIR points at this case's own temporary directory.
    test::ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
    programs.record("x-terminal-emulator", c.terminal_then);
    auto answer = repair("runtime:node");
    ASSERT_EQ(answer.has_value(), c.opened);
    EXPECT_EQ(c.opened ? *answer : answer.error(), c.answer);
  }
}

// Names come from start-up files (.zshrc, a fish conf.d file) and from the process environment,
// listed in the family's order, not by where they were found. An empty value counts, but a value
// that is not valid UTF-8 does not. claudedesktop shares claude's names, hermes sees
// OPENAI_API_KEY, and unknown or differently cased ids get none.
TEST(ToolEnvConflicts, DefinedVariablesOfTheToolsFamilyInFamilyOrder) {
  DiagnosisPlace place;
  place.write(".zshrc", "export ANTHROPIC_BASE_URL=http://x\n");
  place.write(".config/fish/conf.d/ai.fish", "set -gx CODEBUDDY_API_KEY k\n");
  place.set("ANTHROPIC_MODEL", "m");
  place.set("OPENAI_API_KEY", "k");
  place.set("GOOGLE_GEMINI_BASE_URL", "");
  place.set("GEMINI_API_KEY", "g");
  place.set("CODEBUDDY_BASE_URL", "\xc3\x28");  // invalid UTF-8: not counted
  struct Case {
    const char* tool;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"claude", {"ANTHROPIC_BASE_URL", "ANTHROPIC_MODEL"}},
      {"claudedesktop", {"ANTHROPIC_BASE_URL", "ANTHROPIC_MODEL"}},
      {"gemini", {"GEMINI_API_KEY", "GOOGLE_GEMINI_BASE_URL"}},
      {"hermes", {"OPENAI_API_KEY"}},
      {"codebuddy", {"CODEBUDDY_API_KEY"}},
      {"cursor", {}},
      {"Claude", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(tool_env_conflicts(c.tool), c.names) << c.tool;
}

}  // namespace
}  // namespace orvane
