// The typed form of orvane-cli read against its subcommand table, in-process: what each command line
// becomes, and the usage errors, which never repeat a key.
#include <gtest/gtest.h>

#include "app/command_table.h"
#include "parse_args.h"
#include "subcommand.h"

namespace orvane::cli {
namespace {

constexpr const char* kTypedKey = "sk-typed-on-the-line-5551234567890";

struct Parsed {
  std::vector<std::string> words;
  std::string command;
  std::vector<std::string> operands;
  std::vector<std::string> switches;
  std::vector<std::pair<std::string, std::string>> values;
  bool json = false;
};

TEST(CliParse, EachCommandLineBecomesItsRowOperandsAndFlags) {
  const std::vector<Parsed> cases = {
      {{"status"}, "status", {}, {}, {}},
      {{"status", "--json"}, "status", {}, {}, {}, true},
      {{"use", "codex"}, "use", {"codex"}, {}, {}},
      {{"use", "claude", "--official", "--model", "claude-opus-4-8", "--key-env", "MY_KEY"},
       "use", {"claude"}, {"official"}, {{"model", "claude-opus-4-8"}, {"key-env", "MY_KEY"}}},
      {{"use", "--model=gpt-5.4", "codex", "--key-stdin"}, "use", {"codex"}, {"key-stdin"}, {{"model", "gpt-5.4"}}},
      {{"verify", "claude", "gemini", "--json"}, "verify", {"claude", "gemini"}, {}, {}, true},
      {{"verify", "--all"}, "verify", {}, {"all"}, {}},
      {{"doctor"}, "doctor", {}, {}, {}},
      {{"doctor", "codex", "--fix"}, "doctor", {"codex"}, {"fix"}, {}},
      {{"history"}, "history", {}, {}, {}},
      {{"diff", "1765843200123456-ab12"}, "diff", {"1765843200123456-ab12"}, {}, {}},
      {{"undo", "codex", "--force"}, "undo", {"codex"}, {"force"}, {}},
      {{"undo", "--", "-odd-entry"}, "undo", {"-odd-entry"}, {}, {}},
      {{"models", "gpt"}, "models", {"gpt"}, {}, {}},
      {{"completion", "fish"}, "completion", {"fish"}, {}, {}},
      // --help anywhere asks for the help of the row reached.
      {{"use", "--help"}, "help", {"use"}, {}, {}},
      {{"verify", "codex", "-h"}, "help", {"verify"}, {}, {}},
      {{"--help"}, "help", {}, {}, {}},
      {{"help", "doctor"}, "help", {"doctor"}, {}, {}},
  };
  for (const Parsed& c : cases) {
    auto call = parse_command_line(c.words);
    ASSERT_TRUE(call) << c.words[0] << ": " << call.error().text;
    EXPECT_EQ(call->command->name, c.command) << c.words[0];
    EXPECT_EQ(call->operands, c.operands) << c.words[0];
    EXPECT_EQ(std::vector<std::string>(call->switches.begin(), call->switches.end()), c.switches) << c.words[0];
    std::vector<std::pair<std::string, std::string>> values(call->values.begin(), call->values.end());
    std::sort(values.begin(), values.end());
    auto expected = c.values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(values, expected) << c.words[0];
    EXPECT_EQ(call->json, c.json) << c.words[0];
  }
}

struct Refused {
  std::vector<std::string> words;
  std::string text;  // a part of the usage error
};

TEST(CliParse, UsageErrorsSayWhatIsWrongAndNeverRepeatAKey) {
  const std::string key = kTypedKey;
  const std::vector<Refused> cases = {
      // A key as a plain argument, in every spelling, is refused with how to pass it instead.
      {{"use", "codex", key}, "--key-stdin"},
      {{"use", "codex", "--key", key}, "--key-stdin"},
      {{"use", "codex", "--key=" + key}, "--key-stdin"},
      {{"use", "codex", "--api-key=" + key}, "--key-stdin"},
      {{"verify", "codex", "--token", key}, "--key-stdin"},
      {{"use", key}, "没有这个工具"},
      {{"use", "codex", "--model"}, "--model 后面缺少模型"},
      {{"use", "codex", "--" + key}, "不认识的选项"},
      {{"use"}, "缺少工具名"},
      {{"use", "nosuch"}, "没有这个工具：nosuch"},
      {{"use", "codex", "--relay", "--official"}, "--relay 和 --official 只能选一个"},
      {{"use", "codex", "--key-stdin", "--key-env", "K"}, "--key-stdin 和 --key-env 只能选一个"},
      {{"verify"}, "缺少工具名（或 --all）"},
      {{"verify", "--all", "codex"}, "--all 和工具名只能给一种"},
      {{"verify", "codex", "Claude"}, "没有这个工具：Claude"},
      {{"status", "extra"}, "多余的参数"},
      {{"status", "--fix"}, "不认识的选项：--fix"},
      {{"doctor", "--fix=yes"}, "--fix 不带值"},
      {{"history", "codex", "claude"}, "多余的参数"},
      {{"diff"}, "缺少记录编号"},
      {{"undo"}, "缺少工具名或记录编号"},
      {{"models", "llama"}, "未知的模型分组（可选：claude、gpt、gemini、qwen、mix）"},
      {{"completion", "tcsh"}, "只支持 bash、zsh 和 fish"},
      {{"statuz"}, "没有这个子命令：statuz"},
  };
  for (const Refused& c : cases) {
    auto call = parse_command_line(c.words);
    ASSERT_FALSE(call) << c.words.back();
    EXPECT_NE(call.error().text.find(c.text), std::string::npos) << call.error().text;
    EXPECT_EQ(call.error().text.find(key), std::string::npos) << call.error().text;
  }
}

TEST(CliParse, SubcommandNamesAreNotCommandNames) {
  // `orvane-cli NAME` picks the typed form by the name, so no subcommand may hide a command of the table.
  for (const Command& command : command_table())
    EXPECT_EQ(find_subcommand(subcommands(), command.name), nullptr) << command.name;
}

int ran_add = 0;

// A group joins the table as one row; its subcommands are reached by a second word.
TEST(CliParse, AGroupIsOneRowWithItsOwnTable) {
  static const std::vector<Subcommand> servers = {
      {.name = "add", .summary = "添加", .operand_usage = "名称", .operands = Operands::entry,
       .flags = {{"url", "地址", "服务地址"}}, .run = [](const Invocation&) { return ++ran_add; }},
      {.name = "list", .summary = "列出", .run = nullptr},
  };
  const std::vector<Subcommand> table = {
      {.name = "status", .summary = "状态"},
      {.name = "mcp", .summary = "管理服务", .group = &servers},
      {.name = "help", .summary = "帮助", .operands = Operands::subcommand},
  };
  auto add = parse_command_line({"mcp", "add", "files", "--url", "http://127.0.0.1:9"}, table);
  ASSERT_TRUE(add) << add.error().text;
  EXPECT_EQ(add->command, &servers[0]);
  EXPECT_EQ(add->operands, std::vector<std::string>{"files"});
  EXPECT_EQ(add->value("url"), "http://127.0.0.1:9");
  EXPECT_EQ(add->command->run(*add), 1);

  auto group_alone = parse_command_line({"mcp"}, table);
  ASSERT_TRUE(group_alone);
  EXPECT_EQ(group_alone->command->name, "help");
  EXPECT_EQ(group_alone->operands, (std::vector<std::string>{"mcp"}));
  auto sub_help = parse_command_line({"mcp", "list", "--help"}, table);
  ASSERT_TRUE(sub_help);
  EXPECT_EQ(sub_help->operands, (std::vector<std::string>{"mcp", "list"}));

  auto unknown = parse_command_line({"mcp", "remove"}, table);
  ASSERT_FALSE(unknown);
  EXPECT_NE(unknown.error().text.find("没有这个子命令：remove（orvane-cli mcp --help"), std::string::npos)
      << unknown.error().text;
}

TEST(CliParse, OnlyShortNameLikeWordsAreRepeated) {
  EXPECT_EQ(shown_word("codex"), "codex");
  EXPECT_EQ(shown_word("gpt-5.5_x"), "gpt-5.5_x");
  EXPECT_EQ(shown_word(kTypedKey), "");
  EXPECT_EQ(shown_word("a b"), "");
  EXPECT_EQ(shown_word("键"), "");
  EXPECT_EQ(shown_word(""), "");
}

}  // namespace
}  // namespace orvane::cli
