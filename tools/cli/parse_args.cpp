/*
 * Turns the words after the program name into an Invocation in two passes. The first walks the
 * subcommand table, stepping into a group's own table for each group name, until it holds a
 * runnable row or meets a dash word. The second sorts the rest into operands, switches, valued
 * flags, repeatable lists and the json bit. The row is then checked for exclusive flag pairs and,
 * through operand_problem, for operand count and kind, while help requests and bare groups become
 * a call of the help row. Error texts echo only words that pass shown_word.
 */
#include "parse_args.h"

#include <algorithm>

#include "catalogue/relay_models.h"
#include "catalogue/tool_records.h"

namespace orvane::cli {

namespace {

// Flags that would carry a key on the command line.
constexpr std::string_view kKeyFlags[] = {"key", "api-key", "apikey", "token"};

// Used wherever a word might be a key; it quotes no input and carries no help hint.
std::string key_refusal() {
  return "密钥不能写在命令行上：那样会留在 ps 和 shell 历史里。"
         "请用 --key-stdin 从标准输入传入，或用 --key-env 变量名 从环境变量读取；"
         "在终端里运行时不给密钥选项，会提示输入。";
}

// The path holds names from the table, never typed words, so the hint may repeat them.
std::string with_help_hint(std::string text, const std::vector<std::string_view>& path) {
  std::string command = "orvane-cli";
  for (std::string_view word : path) command += " " + std::string(word);
  return text + "（" + command + " --help 查看用法）";
}

// Row flags are searched before the common ones; null means this row does not know the flag.
const Flag* find_flag(const Subcommand& row, std::string_view name) {
  for (const Flag& flag : row.flags)
    if (flag.name == name) return &flag;
  for (const Flag& flag : common_flags())
    if (flag.name == name) return &flag;
  return nullptr;
}

bool is_tool(std::string_view word) {
  return find_record(word) != nullptr;
}

bool is_group(std::string_view word) {
  const auto& names = model_group_names();
  return std::find(names.begin(), names.end(), word) != names.end();
}

std::string unknown_tool_text(std::string_view word) {
  const std::string shown = shown_word(word);
  return shown.empty() ? "没有这个工具" : "没有这个工具：" + shown;
}

// The operands checked against the row's kind: the text of the first problem, none when they fit. For a
// row that reads a key (--key-stdin), an operand too many is taken for a key.
std::optional<UsageError> operand_problem(const Subcommand& row, const Invocation& call,
                                          const std::vector<std::string_view>& path) {
  const auto& ops = call.operands;
  const size_t n = ops.size();
  auto problem = [&](std::string text) { return std::optional(UsageError{with_help_hint(std::move(text), path)}); };
  auto fits = [](bool ok, std::optional<UsageError> otherwise) { return ok ? std::nullopt : otherwise; };
  // Any number for tools and name_and_tools (their minimums are checked below), zero for none, one
  // for every other kind.
  const size_t most = row.operands == Operands::none                                                   ? 0
                      : row.operands == Operands::tools || row.operands == Operands::name_and_tools ? n
                                                                                                     : 1;
  // E.g. "use TOOL WORD" gives two operands against a limit of one, so the refusal text is
  // returned instead of the extra-operand text.
  if (n > most) return find_flag(row, "key-stdin") ? std::optional(UsageError{key_refusal()}) : problem("多余的参数");
  switch (row.operands) {
    case Operands::none:
    case Operands::subcommand:
      return std::nullopt;
    case Operands::tool:
      if (n == 0) return problem("缺少工具名");
      return fits(is_tool(ops[0]), problem(unknown_tool_text(ops[0])));
    case Operands::optional_tool:
      return fits(n == 0 || is_tool(ops[0]), problem(n ? unknown_tool_text(ops[0]) : ""));
    case Operands::tools:
      // has("all") can be true only on rows that declare the flag, since unknown flags fail
      // earlier.
      if (call.has("all") && n > 0) return problem("--all 和工具名只能给一种");
      if (!call.has("all") && n == 0) return problem("缺少工具名（或 --all）");
      for (const std::string& op : ops)
        if (!is_tool(op)) return problem(unknown_tool_text(op));
      return std::nullopt;
    case Operands::entry:
      return fits(n == 1, problem("缺少记录编号"));
    case Operands::name:
      return fits(n == 1, problem("缺少 MCP 服务名称"));
    case Operands::name_and_tools:
      if (n == 0) return problem("缺少 MCP 服务名称");
      if (n == 1) return problem("缺少工具名");
      // Index 0 is the server name and is not looked up.
      for (size_t k = 1; k < n; ++k)
        if (!is_tool(ops[k])) return problem(unknown_tool_text(ops[k]));
      return std::nullopt;
    case Operands::tool_or_entry:
      return fits(n == 1, problem("缺少工具名或记录编号"));
    case Operands::optional_group:
      return fits(n == 0 || is_group(ops[0]), problem(unknown_model_group_text()));
    case Operands::shell:
      if (n == 0) return problem("缺少 shell 名（bash、zsh 或 fish）");
      return fits(ops[0] == "bash" || ops[0] == "zsh" || ops[0] == "fish", problem("只支持 bash、zsh 和 fish"));
  }
  return std::nullopt;
}

// "--name=value" and "--name value" give "name"; "-x" gives "x".
std::string flag_name(const std::string& word) {
  // E.g. "--model=x": start 2, '=' at 7, so substr(2, 5) gives "model"; "-key" gives "key", so key
  // flags are caught with one dash too.
  const size_t start = word.starts_with("--") ? 2 : 1;
  return word.substr(start, word.find('=') == std::string::npos ? std::string::npos : word.find('=') - start);
}

}  // namespace

std::string shown_word(std::string_view word) {
  if (word.empty() || word.size() > 24) return "";
  for (char c : word)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return "";
  return std::string(word);
}

std::expected<Invocation, UsageError> parse_command_line(const std::vector<std::string>& words,
                                                         const std::vector<Subcommand>& table) {
  const std::vector<Subcommand>* level = &table;
  const Subcommand* row = nullptr;
  std::vector<std::string_view> path;
  size_t i = 0;
  // The row: the first word, and one more word for each group.
  for (; i < words.size() && (!row || row->group); ++i) {
    const Subcommand* found = find_subcommand(*level, words[i]);
    // A dash word the table does not name, such as a leading --help, ends the walk unconsumed; row
    // may then be null or a group.
    if (!found && words[i].starts_with("-")) break;
    if (!found) {
      const std::string shown = shown_word(words[i]);
      return std::unexpected(
          UsageError{with_help_hint(shown.empty() ? "没有这个子命令" : "没有这个子命令：" + shown, path)});
    }
    row = found;
    path.push_back(found->name);
    if (found->group) level = found->group;
  }

  Invocation call;
  auto usage = [&](std::string text) { return std::unexpected(UsageError{with_help_hint(std::move(text), path)}); };
  bool wants_help = false;
  bool operands_only = false;
  for (; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone "-" and every word after "--" are operands.
    if (operands_only || word == "-" || !word.starts_with("-")) {
      call.operands.push_back(word);
    } else if (word == "--") {
      operands_only = true;
    } else if (word == "-h" || word == "--help") {
      wants_help = true;
    } else {
      const std::string name = flag_name(word);
      // Refused before any row lookup, so it applies with or without a row and the value is never
      // echoed.
      if (std::find(std::begin(kKeyFlags), std::end(kKeyFlags), name) != std::end(kKeyFlags))
        return std::unexpected(UsageError{key_refusal()});
      // Only double-dash words are looked up; single-dash words other than -h, and any flag while
      // no row is found, are unknown.
      const Flag* flag = row && word.starts_with("--") ? find_flag(*row, name) : nullptr;
      const bool has_value = word.find('=') != std::string::npos;
      if (!flag) {
        const std::string shown = shown_word(name);
        return usage(shown.empty() ? "不认识的选项" : "不认识的选项：" + std::string(word.starts_with("--") ? "--" : "-") + shown);
      }
      const std::string flag_text = "--" + std::string(flag->name);
      // Bare --json sets call.json, not a switch, so call.has("json") stays false; "--json=x"
      // falls through and is refused as taking no value.
      if (flag->name == "json" && !has_value) {
        call.json = true;
      } else if (flag->value.empty()) {
        if (has_value) return usage(flag_text + " 不带值");
        call.switches.insert(std::string(flag->name));
      } else if (has_value || i + 1 < words.size()) {
        // Without '=', the next word is consumed whatever it looks like; a repeatable flag appends
        // in order, any other keeps its last value.
        std::string value = has_value ? word.substr(word.find('=') + 1) : words[++i];
        if (flag->repeat)
          call.lists[std::string(flag->name)].push_back(std::move(value));
        else
          call.values[std::string(flag->name)] = std::move(value);
      } else {
        return usage(flag_text + " 后面缺少" + std::string(flag->value));
      }
    }
  }

  if (!row && !wants_help) return usage("缺少子命令");
  // Once parsing has succeeded, a help request or a group row becomes the help row: the path
  // replaces the operands, parsed flags except json are dropped, and no exclusivity or operand
  // check runs.
  if (!row || wants_help || row->group) {
    // The help of the row reached (or of everything): `help` with the row's path as operands.
    call.command = find_subcommand(table, "help");
    if (!call.command) return usage("没有帮助");
    call.operands.assign(path.begin(), path.end());
    call.switches.clear(), call.values.clear(), call.lists.clear();
    return call;
  }
  call.command = row;
  // E.g. --key-stdin with --key-env on the use row fails here, whichever form each was given in.
  for (const auto& [a, b] : row->exclusive)
    if (call.has(a) && call.has(b)) return usage("--" + std::string(a) + " 和 --" + std::string(b) + " 只能选一个");
  if (auto problem = operand_problem(*row, call, path)) return std::unexpected(*problem);
  return call;
}

}  // namespace orvane::cli
