// The typed form of orvane-cli: subcommands with flags, each a row of one table (subcommand_table.cpp).
// A row names its operands, its flags, its help and the function that runs it; a group of subcommands
// (`orvane-cli GROUP SUBCOMMAND ...`) is a row whose `group` is a table of its own.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::cli {

// Exit codes of the typed form.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;    // the command failed
inline constexpr int kExitUsage = 2;     // the command line is wrong
inline constexpr int kExitNotOk = 3;     // the thing checked is not OK (verify, doctor)

// A flag: "--name" alone, or "--name VALUE" / "--name=VALUE" when `value` names what it takes.
// A flag with `repeat` may be given more than once; its values are kept in order.
struct Flag {
  std::string_view name;  // without the dashes
  std::string_view value = {};
  std::string_view help = {};
  bool repeat = false;
};

// What the operands are: how many, how they are checked and what completion offers.
enum class Operands {
  none,
  tool,           // exactly one tool id
  tools,          // one tool id or more (or --all where the row has it)
  optional_tool,  // none or one tool id
  entry,          // one history entry id
  tool_or_entry,  // one tool id or one history entry id
  optional_group, // none or one model group
  shell,          // bash, zsh or fish
  subcommand,     // none or one subcommand name
  name,           // exactly one name (of an MCP server)
  name_and_tools, // one name, then one tool id or more
};

struct Invocation;
using Runner = int (*)(const Invocation&);

struct Subcommand {
  std::string_view name;
  std::string_view summary;  // one line, in the list of subcommands
  std::string_view operand_usage = {};  // in the usage line, e.g. "工具", "[工具]"
  Operands operands = Operands::none;
  std::vector<Flag> flags = {};
  std::vector<std::pair<std::string_view, std::string_view>> exclusive = {};  // flags that exclude each other
  std::vector<std::string_view> notes = {};     // paragraphs of the help after the flags
  std::vector<std::string_view> examples = {};  // command lines
  Runner run = nullptr;
  const std::vector<Subcommand>* group = nullptr;  // a group: its subcommands, and no runner of its own
};

// A parsed command line of one subcommand.
struct Invocation {
  const Subcommand* command = nullptr;
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> values;  // flags given with a value
  std::set<std::string, std::less<>> switches;            // flags given without one
  std::map<std::string, std::vector<std::string>, std::less<>> lists;  // repeatable flags, every value
  bool json = false;                                      // --json

  bool has(std::string_view flag) const {
    return switches.contains(flag) || values.contains(flag) || lists.contains(flag);
  }
  std::vector<std::string> all(std::string_view flag) const {
    auto it = lists.find(flag);
    return it == lists.end() ? std::vector<std::string>{} : it->second;
  }
  std::optional<std::string> value(std::string_view flag) const {
    auto it = values.find(flag);
    return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
};

// The top-level rows, in the order the help lists them.
const std::vector<Subcommand>& subcommands();

// The row of that name in `table`; null when there is none.
const Subcommand* find_subcommand(const std::vector<Subcommand>& table, std::string_view name);

// The flags every subcommand takes besides its own.
const std::vector<Flag>& common_flags();

}  // namespace orvane::cli
