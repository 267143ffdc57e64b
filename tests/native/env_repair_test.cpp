// Where the overriding variables are defined, what diagnosis says about it, and clearing them from the
// user's start-up files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <map>

#include "catalogue/probe.h"
#include "diagnosis/diagnose.h"
#include "diagnosis/env_edit.h"
#include "diagnosis/env_repair.h"
#include "diagnosis/repair.h"
#include "environment/environment_scan.h"
#include "history/history_store.h"
#include "history/restore_config.h"
#include "support/doctor_place.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

std::string zshrc_with_line_12(const std::string& line12) {
  std::string text = "# my zsh setup\n";
  for (int i = 2; i < 12; ++i) text += "alias a" + std::to_string(i) + "='ls -" + std::to_string(i) + "'\n";
  return text + line12 + "\nexport ANTHROPIC_BASE_URL_OLD=2\nPROMPT='%~ '\n";
}

std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[16];
  return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d", &tm));
}

// What an interactive shell started on the fake HOME prints for the variable ("unset" when it has none).
std::string shell_sees(const std::string& shell) {
  auto run = run_with_time_limit({shell, "-ic", "echo ${ANTHROPIC_BASE_URL-unset}"}, 20);
  if (!run) return "<did not run>";
  std::string out = run->out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out.substr(out.rfind('\n') + 1);
}

std::vector<std::string> env_ids(const std::vector<DiagnoseIssue>& issues) {
  std::vector<std::string> ids;
  for (const DiagnoseIssue& issue : issues)
    if (issue.kind == "env")
      ids.push_back(issue.id + " @ " + issue.detail.substr(0, issue.detail.find("。")));
  return ids;
}

TEST(EnvDefinitions, DiagnosisNamesOnlyTheToolsVariablesWithTheirPlace) {
  test::DoctorPlace place;
  place.node_prints("v24.1.0");
  place.write(".zshrc", zshrc_with_line_12("export ANTHROPIC_BASE_URL=http://x"));
  place.write(".config/fish/config.fish", "if status is-interactive\n  set -gx OPENAI_API_KEY k\nend\n");
  place.write(".bashrc", "ANTHROPIC_BASE_URL_OLD=1\n");
  place.write(".config/environment.d/10-ai.conf", "GEMINI_API_KEY=g\n");
  place.write(".pam_environment", "CODEBUDDY_BASE_URL DEFAULT=http://c\n");
  struct Case {
    std::string tool;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"claude", {"env:ANTHROPIC_BASE_URL @ ANTHROPIC_BASE_URL 设置在：~/.zshrc 第 12 行"}},
      {"codex", {"env:OPENAI_API_KEY @ OPENAI_API_KEY 设置在：~/.config/fish/config.fish 第 2 行"}},
      {"gemini", {"env:GEMINI_API_KEY @ GEMINI_API_KEY 设置在：~/.config/environment.d/10-ai.conf 第 1 行"}},
      {"codebuddy", {"env:CODEBUDDY_BASE_URL @ CODEBUDDY_BASE_URL 设置在：~/.pam_environment 第 1 行"}},
      {"cursor", {}},
      {"vscode", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(env_ids(diagnose_inner(c.tool)), c.ids) << c.tool;

  // The same variable in a file and in this process: both places, the file first.
  place.set("ANTHROPIC_BASE_URL", "http://x");
  EXPECT_EQ(env_ids(diagnose_inner(std::string("claude"))),
            (std::vector<std::string>{
                "env:ANTHROPIC_BASE_URL @ ANTHROPIC_BASE_URL 设置在：~/.zshrc 第 12 行、当前进程环境"}));
}

TEST(EnvRepair, CommentsOutTheDefinitionAndBacksItUp) {
  struct Case {
    const char* label;
    bool symlinked;
    fs::perms mode;
  };
  const Case cases[] = {
      {"plain file", false, fs::perms(0640)},
      {"symlinked dotfile", true, fs::perms(0644)},
  };
  for (const Case& c : cases) {
    test::DoctorPlace place;
    const std::string line = "export ANTHROPIC_BASE_URL=http://x";
    const std::string original = zshrc_with_line_12(line);
    fs::path target = place.write(c.symlinked ? "dotfiles/zshrc" : ".zshrc", original);
    fs::permissions(target, c.mode);
    const fs::path zshrc = place.home.path() / ".zshrc";
    if (c.symlinked) fs::create_symlink("dotfiles/zshrc", zshrc);

    auto done = repair("env:ANTHROPIC_BASE_URL");
    ASSERT_TRUE(done) << c.label << ": " << done.error();
    EXPECT_EQ(*done,
              "已注释 ANTHROPIC_BASE_URL 的定义（~/.zshrc 第 12 行），原内容已备份到 "
              "~/.orvane/repair-backup.txt。新开的终端里已经没有 ANTHROPIC_BASE_URL 了；已打开的终端仍保留旧值，请新开一个终端。");
    std::string expected = original;
    expected.replace(expected.find(line), line.size(), commented_out(line, today()));
    EXPECT_EQ(test::read_file(zshrc), expected) << c.label;
    EXPECT_EQ(fs::is_symlink(zshrc), c.symlinked) << c.label;
    EXPECT_EQ(test::mode_of(target), static_cast<unsigned>(c.mode)) << c.label;

    const fs::path backup = place.home.path() / ".orvane/repair-backup.txt";
    auto saved = test::read_file(backup);
    ASSERT_TRUE(saved) << c.label;
    EXPECT_NE(saved->find(zshrc.string() + ":12: " + line + "\n"), std::string::npos) << *saved;
    EXPECT_EQ(test::mode_of(backup), 0600u);
    EXPECT_EQ(test::mode_of(backup.parent_path()), 0700u);

    // A second repair finds nothing left to change.
    EXPECT_EQ(repair("env:ANTHROPIC_BASE_URL"), "没有找到 ANTHROPIC_BASE_URL 的定义，无需清除。");
    EXPECT_EQ(test::read_file(zshrc), expected);
    EXPECT_EQ(test::read_file(backup), saved);

    // The change is in the configuration history, and restoring it brings the line back.
    auto entries = load_entries(std::string(""));
    ASSERT_EQ(entries.size(), 1u) << c.label;
    EXPECT_EQ(entries[0].action.action, "清除环境变量 ANTHROPIC_BASE_URL");
    ASSERT_EQ(entries[0].files.size(), 1u);
    EXPECT_EQ(load_content(entries[0], entries[0].files[0].before), original);
    ASSERT_TRUE(restore_config(entries[0].id, false)) << c.label;
    EXPECT_EQ(test::read_file(zshrc), original) << c.label;
    EXPECT_EQ(fs::is_symlink(zshrc), c.symlinked) << c.label;
  }
}

TEST(EnvRepair, ARealShellNoLongerSeesTheVariable) {
  struct Case {
    const char* shell;
    const char* file;
  };
  const Case cases[] = {{"/usr/bin/zsh", ".zshrc"}, {"/bin/bash", ".bashrc"}};
  int shells_run = 0;
  for (const Case& c : cases) {
    if (!fs::exists(c.shell)) continue;
    ++shells_run;
    test::DoctorPlace place;
    place.write(c.file, "export PATH=/usr/bin:/bin\nexport ANTHROPIC_BASE_URL=http://x  # work relay\n");
    EXPECT_EQ(shell_sees(c.shell), "http://x") << c.shell;
    ASSERT_TRUE(repair("env:ANTHROPIC_BASE_URL")) << c.shell;
    EXPECT_EQ(shell_sees(c.shell), "unset") << c.shell;
  }
  if (shells_run == 0) GTEST_SKIP() << "neither zsh nor bash is installed (scripts/setup installs zsh)";
}

TEST(EnvRepair, SystemFilesAndLaunchctlAreLeftToTheUser) {
  struct Case {
    const char* label;
    const char* zshrc;  // nullptr: none
    std::string error;
    const char* zshrc_after;
  };
  const std::string today_marker = commented_out("export ANTHROPIC_BASE_URL=a", today());
  const Case cases[] = {
      {"only in /etc/environment", nullptr,
       "ANTHROPIC_BASE_URL 还定义在 {root}/etc/environment 第 3 行，Orvane "
       "不改系统文件，请手动删除或注释后新开终端。",
       nullptr},
      {"also in ~/.zshrc", "export ANTHROPIC_BASE_URL=a\n",
       "已注释 ANTHROPIC_BASE_URL 的定义（~/.zshrc 第 1 行），原内容已备份到 ~/.orvane/repair-backup.txt。"
       "ANTHROPIC_BASE_URL 还定义在 {root}/etc/environment 第 3 行，Orvane "
       "不改系统文件，请手动删除或注释后新开终端。",
       "changed"},
  };
  for (const Case& c : cases) {
    test::DoctorPlace place;
    test::TempDir root;
    const std::string etc_text =
        "PATH=\"/usr/local/bin:/usr/bin\"\nLANG=C.UTF-8\nANTHROPIC_BASE_URL=http://corp\n";
    test::write_file(root.path() / "etc/environment", etc_text);
    if (c.zshrc) place.write(".zshrc", c.zshrc);

    EnvPlaces places{place.home.path(), root.path(), platform::Flavour::linux_desktop};
    auto result = clear_env_variable("ANTHROPIC_BASE_URL", places);
    ASSERT_FALSE(result) << c.label;
    std::string error = c.error;
    error.replace(error.find("{root}"), 6, root.path().string());
    EXPECT_EQ(result.error(), error) << c.label;
    EXPECT_EQ(test::read_file(root.path() / "etc/environment"), etc_text) << c.label;
    if (c.zshrc_after)
      EXPECT_EQ(test::read_file(place.home.path() / ".zshrc"), today_marker + "\n") << c.label;
    else
      EXPECT_FALSE(fs::exists(place.home.path() / ".orvane")) << c.label;
  }
}

TEST(EnvRepair, AVariableOnlyInThisProcess) {
  test::DoctorPlace place;
  place.set("OPENAI_BASE_URL", "http://proxy");
  EXPECT_EQ(repair("env:OPENAI_BASE_URL"),
            "OPENAI_BASE_URL 没有写在任何启动文件里，只存在于 Orvane 当前的进程环境中，从桌面重新打开 Orvane "
            "后就没有了。新开的终端里已经没有 OPENAI_BASE_URL 了；已打开的终端仍保留旧值，请新开一个终端。");
  EXPECT_FALSE(fs::exists(place.home.path() / ".orvane"));
}

// What `bash -lic` prints for the variable: a login shell reads ~/.profile, which sources ~/.secrets.
std::string login_shell_sees(const fs::path& home, const char* name) {
  RunOptions options;
  options.set_vars = {{"HOME", home.string()}, {"PATH", "/usr/bin:/bin"}};
  options.unset_vars = {name};
  options.new_session = true;
  auto run = run_with_time_limit({"/bin/bash", "-lic", std::string("echo \"${") + name + "-unset}\""}, 20, options);
  if (!run) return "<did not run>";
  std::string out = run->out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out.substr(out.rfind('\n') + 1);
}

TEST(EnvRepair, ASourcedFileIsRepairedAndTheRealShellDecidesTheAnswer) {
  test::DoctorPlace place;
  place.write(".profile", "PATH=/usr/bin:/bin\n. ~/.secrets\n");
  place.write(".secrets", "export ANTHROPIC_API_KEY=sk-ant-secret-0000\nexport KEEP=1\n");
  place.set("ANTHROPIC_API_KEY", "sk-ant-secret-0000");  // Orvane itself was started from such a shell
  ASSERT_EQ(login_shell_sees(place.home.path(), "ANTHROPIC_API_KEY"), "sk-ant-secret-0000");
  EXPECT_EQ(env_ids(diagnose_inner(std::string("claude"))),
            (std::vector<std::string>{"env:ANTHROPIC_API_KEY @ ANTHROPIC_API_KEY 设置在：~/.secrets 第 1 行、当前进程环境"}));

  auto done = repair("env:ANTHROPIC_API_KEY");
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(*done, "已注释 ANTHROPIC_API_KEY 的定义（~/.secrets 第 1 行），原内容已备份到 ~/.orvane/repair-backup.txt。"
                   "Orvane 当前进程里还有旧值，从桌面重新打开 Orvane 后就没有了。新开的终端里已经没有 ANTHROPIC_API_KEY 了；"
                   "已打开的终端仍保留旧值，请新开一个终端。");
  EXPECT_EQ(login_shell_sees(place.home.path(), "ANTHROPIC_API_KEY"), "unset");
  EXPECT_EQ(login_shell_sees(place.home.path(), "KEEP"), "1");

  // Set where Orvane cannot see it: the real shell still has it, so "only in this process" would be false.
  place.write(".profile", "eval \"$(printf 'export ANTHROPIC_API_KEY=%s' sk-ant-hidden)\"\n");
  auto hidden = repair("env:ANTHROPIC_API_KEY");
  ASSERT_FALSE(hidden);
  EXPECT_EQ(hidden.error(), "新开的终端里仍有 ANTHROPIC_API_KEY，但 Orvane 没找到设置它的地方（可能来自 eval、其他程序或系统配置），请手动查找后删除。");
  DiagnoseIssue issue = diagnose_inner(std::string("claude")).front();
  EXPECT_FALSE(issue.fixable);
  EXPECT_NE(issue.detail.find("新开的终端（没找到设置它的文件）"), std::string::npos) << issue.detail;
}

TEST(EnvDefinitions, WhoCanFixWhat) {
  test::DoctorPlace place;
  test::TempDir root;
  test::write_file(root.path() / "etc/environment", "OPENAI_BASE_URL=http://corp\n");
  place.write(".bashrc", "relay_on() {\n  export OPENAI_API_KEY=sk-fn\n}\n");
  EnvPlaces places{place.home.path(), root.path(), platform::Flavour::linux_desktop};
  std::map<std::string, EnvDefinition> found;
  for (const VariableDefinitions& v : find_definitions({"OPENAI_BASE_URL", "OPENAI_API_KEY"}, places))
    for (const EnvDefinition& d : v.definitions) found[v.name] = d;
  EXPECT_FALSE(found["OPENAI_BASE_URL"].user_can_change);
  EXPECT_EQ(found["OPENAI_API_KEY"].function, "relay_on");

  // Through diagnose on this machine: a function's variable is low and not fixable, saying which function.
  DiagnoseIssue issue = diagnose_inner(std::string("codex")).front();
  EXPECT_EQ(issue.id, "env:OPENAI_API_KEY");
  EXPECT_EQ(issue.severity, "low");
  EXPECT_FALSE(issue.fixable);
  EXPECT_EQ(issue.fix_label, "");
  EXPECT_EQ(issue.detail, "OPENAI_API_KEY 设置在 ~/.bashrc 第 2 行的函数 relay_on 里，只在调用该函数后才生效，新开的终端默认没有它，无需清除。");
  EXPECT_EQ(tool_env_conflicts("codex"), std::vector<std::string>{});
}

TEST(EnvRepair, ABackupThatCannotBeWrittenChangesNothing) {
  test::DoctorPlace place;
  place.write(".profile", "export OPENAI_API_KEY=sk-1\n");
  fs::create_directories(place.home.path() / ".orvane/repair-backup.txt");  // a folder in its way
  auto result = repair("env:OPENAI_API_KEY");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("备份失败: ")) << result.error();
  EXPECT_EQ(test::read_file(place.home.path() / ".profile"), "export OPENAI_API_KEY=sk-1\n");
}

// An edit the file's shell rejects, though it took the original, is never written: the answer names the
// shell's complaint, and the file, the backup and the history are as they were.
TEST(EnvRepair, AnEditTheShellRejectsIsNeverWritten) {
  test::DoctorPlace place;
  const std::string original = "export OPENAI_API_KEY=sk-1\nalias ll='ls -l'\n";
  place.write(".bashrc", original);
  // A bash that passes every file but the edited copy a repair checks.
  test::write_fake_executable(place.bin.path(), "bash",
                              "case \"$2\" in */orvane-check-*) echo 'line 1: fake complaint' >&2; exit 2;; esac\n");
  auto result = repair("env:OPENAI_API_KEY");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("未做任何修改：改动后的 ~/.bashrc 通不过 bash 的语法检查（line 1: fake "
                                         "complaint），为免新开的终端出错没有写入。"))
      << result.error();
  EXPECT_EQ(test::read_file(place.home.path() / ".bashrc"), original);
  EXPECT_FALSE(fs::exists(place.home.path() / ".orvane/repair-backup.txt"));
  EXPECT_TRUE(load_entries(std::string("")).empty());
}

TEST(EnvDefinitions, NodeOnlyUnderNvmIsInstalledForBothPages) {
  struct Case {
    const char* version;
    bool outdated;
    std::vector<std::string> runtime_titles;
  };
  // OpenClaw needs the newest Node.js of all tools, so the environment page judges by its need.
  const Case cases[] = {{"v24.16.0", false, {}}, {"v22.19.0", true, {"Node.js 版本过旧（v22.19）"}}};
  for (const Case& c : cases) {
    test::DoctorPlace place;
    test::write_fake_executable(place.home.path() / ".nvm/versions/node" / c.version / "bin", "node",
                                std::string("echo ") + c.version + "\n");
    auto node = detect_runtime("node");
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->installed) << c.version;
    EXPECT_EQ(node->outdated, c.outdated) << c.version;
    std::vector<std::string> titles;
    for (const DiagnoseIssue& issue : diagnose_inner(std::string("openclaw"))) titles.push_back(issue.title);
    EXPECT_EQ(titles, c.runtime_titles) << c.version;
  }
}

}  // namespace
}  // namespace orvane
