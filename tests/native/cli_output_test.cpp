// What the typed form prints for people, in-process: widths counted in terminal columns (Chinese takes
// two), tables cut to fit, paragraphs wrapped, and completion generated from the table.
#include <gtest/gtest.h>

#include <sstream>

#include "catalogue/probe.h"
#include "completion.h"
#include "support/fixtures.h"
#include "terminal_output.h"

namespace orvane::cli {
namespace {

TEST(CliOutput, WidthsCountChineseAsTwoColumns) {
  EXPECT_EQ(display_width("codex"), 5u);
  EXPECT_EQ(display_width("已安装，未启用"), 14u);
  EXPECT_EQ(display_width("Claude 桌面端"), 13u);
  EXPECT_EQ(display_width("…"), 1u);
}

TEST(CliOutput, TooWideTextsAreCutAtTheChosenEnd) {
  struct Case {
    std::string text;
    size_t width;
    Cut cut;
    std::string fitted;
  };
  const Case cases[] = {
      {"gpt-5.5", 7, Cut::end, "gpt-5.5"},
      {"google/gemini-3.5-flash", 10, Cut::end, "google/ge…"},
      {"/tmp/a/b/.local/bin/codex", 11, Cut::start, "…/bin/codex"},
      {"已接入澄岚中转", 9, Cut::end, "已接入澄…"},  // a wide character never half shown
      {"已接入澄岚中转", 8, Cut::end, "已接入…"},
      {"abc", 0, Cut::end, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_width(c.text, c.width, c.cut), c.fitted) << c.text;
    EXPECT_LE(display_width(fit_width(c.text, c.width, c.cut)), c.width);
  }
}

std::vector<std::string> output_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CliOutput, ATableFitsItsWidthByCuttingTheWidestColumns) {
  const std::vector<std::vector<Cell>> rows = {
      {{"Claude 桌面端"}, {"已接入澄岚中转"}, {"/home/someone/Applications/Claude.app/Contents/MacOS/Claude"}},
      {{"Codex CLI"}, {"未安装"}, {"-"}},
  };
  for (size_t width : {80u, 60u, 40u}) {
    std::ostringstream out;
    print_table(out, {false, width}, {{"工具"}, {"状态", Cut::end, 8}, {"位置", Cut::start, 10}}, rows);
    const auto lines = output_lines(out.str());
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) EXPECT_LE(display_width(line), width) << line;
    EXPECT_TRUE(lines[0].starts_with("工具")) << lines[0];
    EXPECT_NE(lines[1].find("Claude"), std::string::npos) << lines[1];
    EXPECT_TRUE(lines[1].ends_with("Claude")) << lines[1];  // the path keeps its end
  }
  // Titles are bold on a terminal that takes colour; nothing else changes.
  std::ostringstream plain, coloured;
  print_table(plain, {false, 80}, {{"工具"}}, {{{"codex", Tone::good}}});
  print_table(coloured, {true, 80}, {{"工具"}}, {{{"codex", Tone::good}}});
  EXPECT_EQ(plain.str(), "工具\ncodex\n");
  EXPECT_EQ(coloured.str(), "\033[1m工具\033[0m\n\033[32mcodex\033[0m\n");
}

TEST(CliOutput, ParagraphsWrapAtTheWidthWithoutBreakingWords) {
  const std::string text = "OPENAI_BASE_URL 设置在：~/.zshrc 第 2 行、当前进程环境。从 Orvane 启动时会自动屏蔽它，不影响这里的启动。";
  const auto lines = wrap_text(text, 30, 4);
  ASSERT_GT(lines.size(), 2u);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(display_width(line), 30u) << line;
    EXPECT_TRUE(line.starts_with("    ")) << line;
    joined += line.substr(4);
  }
  for (const char* word : {"OPENAI_BASE_URL", "~/.zshrc", "Orvane"}) EXPECT_NE(joined.find(word), std::string::npos) << word;
}

int ran = 0;

// The bash completion of a table with a group, loaded in a real bash: subcommands, the group's
// subcommands, flags and tool ids.
TEST(CliCompletion, BashCompletesThroughAGroupRow) {
  static const std::vector<Subcommand> servers = {
      {.name = "add", .summary = "添加", .operands = Operands::tool, .flags = {{"url", "地址", "服务地址"}},
       .run = [](const Invocation&) { return ran; }},
      {.name = "list", .summary = "列出"},
  };
  const std::vector<Subcommand> table = {
      {.name = "use", .summary = "接入", .operands = Operands::tool, .flags = {{"key-env", "变量名", "变量"}}},
      {.name = "mcp", .summary = "管理服务", .group = &servers},
  };
  test::TempDir dir;
  test::write_file(dir.path() / "completion.bash", completion_script("bash", table, {"codex", "claude"}));
  auto complete = [&](const std::string& line) {
    const std::string script = "source '" + (dir.path() / "completion.bash").string() +
                               "'; COMP_WORDS=(" + line + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                               "_orvane_cli; printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '";
    auto run = run_with_time_limit({"/bin/bash", "-c", script}, 20);
    return run ? run->out : std::string("<bash did not run>");
  };
  EXPECT_EQ(complete("orvane-cli ''"), "--help --version mcp use ");
  EXPECT_EQ(complete("orvane-cli mcp ''"), "add list ");
  EXPECT_EQ(complete("orvane-cli mcp add c"), "claude codex ");
  EXPECT_EQ(complete("orvane-cli mcp add --u"), "--url ");
  EXPECT_EQ(complete("orvane-cli mcp add --url ''"), " ");  // a value of the user's own
  EXPECT_EQ(complete("orvane-cli use codex --k"), "--key-env ");
  EXPECT_NE(complete("orvane-cli use codex --key-env HO").find("HOME"), std::string::npos);
}

}  // namespace
}  // namespace orvane::cli
