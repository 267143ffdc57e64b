/*
 * Builds the typed form's help from the subcommand table and the command table and writes it to
 * standard output. usage_pieces turns a row into usage words, print_usage wraps them under the
 * lead, and print_rows lays out two-column lists whose right-hand text wraps.
 * print_subcommand_help walks a name path through nested groups to the row it describes. run_help
 * picks the overall help when there are no operands, else that row's help, else a usage failure.
 * Every width comes from stdout_style and display_width, so the layout follows the terminal width.
 */
#include "help_text.h"

#include <iostream>

#include "app/command_table.h"
#include "handlers.h"
#include "parse_args.h"
#include "table_call.h"
#include "terminal_output.h"

namespace orvane::cli {

namespace {

// A flag without a value name gives just "--name"; one with a value name adds it after a space.
std::string flag_usage(const Flag& flag) {
  std::string text = "--" + std::string(flag.name);
  if (!flag.value.empty()) text += " " + std::string(flag.value);
  return text;
}

// Looks through the row's exclusive pairs in either direction; an empty view means the flag has no
// partner.
std::string_view partner_of(const Subcommand& row, std::string_view name) {
  for (const auto& [a, b] : row.exclusive) {
    if (a == name) return b;
    if (b == name) return a;
  }
  return {};
}

// The pieces of the usage line: "orvane-cli use", "工具", "[--relay | --official]", "[--model 模型]", ...
std::vector<std::string> usage_pieces(const std::string& command, const Subcommand& row) {
  std::vector<std::string> pieces = {command};
  // A group's usage is fixed (command, subcommand, options), so the pieces gathered so far are
  // dropped.
  if (row.group) return {command, "子命令", "[选项]"};
  if (!row.operand_usage.empty()) pieces.emplace_back(row.operand_usage);
  for (size_t i = 0; i < row.flags.size(); ++i) {
    const Flag& flag = row.flags[i];
    // A flag already spelled out inside the operand usage is not listed a second time.
    if (row.operand_usage.find("--" + std::string(flag.name)) != std::string_view::npos) continue;
    // Two mutually exclusive flags are merged into one "[a | b]" piece only when they sit next to
    // each other in the row's flag list; the loop then skips the second one.
    if (i + 1 < row.flags.size() && partner_of(row, flag.name) == row.flags[i + 1].name) {
      pieces.push_back("[" + flag_usage(flag) + " | " + flag_usage(row.flags[i + 1]) + "]");
      ++i;
    } else {
      pieces.push_back("[" + flag_usage(flag) + "]");
    }
  }
  // Every row ends with --json, which the common flags give to all subcommands.
  pieces.emplace_back("[--json]");
  return pieces;
}

// "用法: " and the pieces, a new line (under the first piece) where the next would pass the width.
void print_usage(const std::vector<std::string>& pieces, const Style& style) {
  constexpr std::string_view lead = "用法: ";
  const size_t indent = display_width(lead);
  std::string line(lead);
  size_t used = indent;
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Each piece after the first costs its width plus one separating space.
    const size_t w = display_width(pieces[i]) + (i ? 1 : 0);
    if (i && used + w > style.width) {
      std::cout << line << "\n";
      line = std::string(indent, ' ') + pieces[i];
      // The new line starts with indent spaces and the piece but not the separating space, hence w
      // - 1; e.g. with width 40 and used 35, a 6-wide piece gives w = 7, 42 > 40 wraps, and used
      // becomes indent + 6.
      used = indent + w - 1;
    } else {
      line += (i ? " " : "") + pieces[i];
      used += w;
    }
  }
  std::cout << line << "\n";
}

void print_rows(const std::vector<std::pair<std::string, std::string>>& rows, const Style& style) {
  size_t width = 0;
  // The left column is as wide as its widest entry, so every right-hand text starts at the same
  // column.
  for (const auto& [left, right] : rows) width = std::max(width, display_width(left));
  for (const auto& [left, right] : rows) {
    // Two spaces, the padded left text and two more spaces take width + 4 columns, which is the
    // offset handed to wrap_text for the right-hand text.
    const std::vector<std::string> lines = wrap_text(right, style.width, width + 4);
    std::cout << "  " << left << std::string(width - display_width(left) + 2, ' ');
    // The first wrapped line drops its first width + 4 characters because the left cell already
    // fills those columns; later lines keep their indent.
    for (size_t i = 0; i < lines.size(); ++i) std::cout << (i ? lines[i] : lines[i].substr(width + 4)) << "\n";
    // An empty right-hand text still ends the row with a line break.
    if (lines.empty()) std::cout << "\n";
  }
}

void print_subcommand_list(const std::vector<Subcommand>& table, const Style& style) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Subcommand& row : table) rows.emplace_back(std::string(row.name), std::string(row.summary));
  print_rows(rows, style);
}

}  // namespace

std::string usage_text() {
  return "用法: orvane-cli 子命令 [选项]        （orvane-cli --help 列出全部子命令）\n"
         "      orvane-cli 命令 ['JSON 参数' | -]   （命令表的命令，供脚本使用；- 从标准输入读参数）";
}

void print_overall_help() {
  const Style style = stdout_style();
  std::cout << usage_text() << "\n\n子命令:\n";
  print_subcommand_list(subcommands(), style);
  std::cout << "\n";
  for (std::string_view paragraph :
       {"每个子命令都接受 --json（打印命令表的 JSON 回答）和 --help（显示用法和示例）。",
        "退出码：0 成功；1 命令失败；2 用法有误；3 检查的对象有问题（verify、doctor）。",
        "含密钥的 JSON 参数（如 key、apiKey）不能写在命令行上，请用 - 从标准输入传入。"})
    for (const std::string& line : wrap_text(paragraph, style.width)) std::cout << line << "\n";
  std::cout << "\n示例:\n"
            << "  orvane-cli status\n"
            << "  orvane-cli use codex --key-env OPENAI_KEY\n"
            << "  orvane-cli use --help\n";
  std::cout << "\n      orvane-cli --version    显示版本\n"
            << "      orvane-cli --help       显示本说明\n\n"
            << "命令及其参数（一个 JSON 对象）:\n";
  for (const Command& command : command_table()) {
    std::string line = "  " + std::string(command.name);
    for (size_t i = 0; i < command.args.size(); ++i) {
      const ArgSpec& arg = command.args[i];
      // Before the first argument the name is padded so the braces start near column 28 (e.g. "
      // use", 5 bytes, gets 23 spaces); later arguments are joined with ", ".
      line += std::string(i == 0 ? std::max<size_t>(28 - line.size(), 1) : 0, ' ') + (i == 0 ? "{" : ", ");
      line += "\"" + std::string(arg.key) + "\": " +
              (arg.type == ArgType::text            ? "文本"
               : arg.type == ArgType::optional_text ? "文本或 null，可省略"
                                                    : "布尔值或 null，可省略");
    }
    std::cout << line << (command.args.empty() ? "" : "}") << "\n";
  }
  std::cout << "\n成功时在标准输出打印 JSON 结果，退出码 0；命令失败时在标准错误打印原因，退出码 1；"
               "命令名或参数有误时退出码 2。\n";
}

bool print_subcommand_help(const std::vector<Subcommand>& table, const std::vector<std::string>& path) {
  const Subcommand* row = nullptr;
  const std::vector<Subcommand>* level = &table;
  std::string command = "orvane-cli";
  for (const std::string& name : path) {
    // Once a leaf row is reached, level becomes null, so any further name in the path finds
    // nothing and the help fails.
    row = level ? find_subcommand(*level, name) : nullptr;
    if (!row) return false;
    command += " " + name;
    level = row->group;
  }
  // An empty path reaches no row and yields false.
  if (!row) return false;
  const Style style = stdout_style();
  print_usage(usage_pieces(command, *row), style);
  std::cout << "\n";
  for (const std::string& line : wrap_text(std::string(row->summary) + "。", style.width)) std::cout << line << "\n";
  if (row->group) {
    std::cout << "\n子命令:\n";
    print_subcommand_list(*row->group, style);
  }
  std::vector<std::pair<std::string, std::string>> flags;
  for (const Flag& flag : row->flags) flags.emplace_back(flag_usage(flag), std::string(flag.help));
  // Help is shown with its short form "-h" as well; the other common flags keep their usual usage
  // text.
  for (const Flag& flag : common_flags())
    flags.emplace_back(flag.name == "help" ? "-h, --help" : flag_usage(flag), std::string(flag.help));
  std::cout << "\n选项:\n";
  print_rows(flags, style);
  for (std::string_view note : row->notes) {
    std::cout << "\n";
    for (const std::string& line : wrap_text(note, style.width)) std::cout << line << "\n";
  }
  if (!row->examples.empty()) std::cout << "\n示例:\n";
  for (std::string_view example : row->examples) std::cout << "  " << example << "\n";
  return true;
}

int run_help(const Invocation& call) {
  if (call.operands.empty()) {
    print_overall_help();
    return kExitOk;
  }
  if (print_subcommand_help(subcommands(), call.operands)) return kExitOk;
  // The failure names only the last word of the path, and leaves the name out when shown_word
  // gives empty text.
  const std::string shown = shown_word(call.operands.back());
  return fail(kExitUsage, (shown.empty() ? "没有这个子命令" : "没有这个子命令：" + shown) + "（orvane-cli --help 列出全部子命令）");
}

}  // namespace orvane::cli
