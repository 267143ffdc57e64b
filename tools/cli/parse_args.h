// Reading a typed command line against the subcommand table.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "subcommand.h"

namespace orvane::cli {

// A command line that does not fit: the text to print (exit code 2).
struct UsageError {
  std::string text;
};

// `words` are the arguments after the program's name. Finds the row (walking into groups), then reads
// flags ("--name", "--name VALUE", "--name=VALUE"; "--" ends them) and operands, and checks them against
// the row: known flags, exclusive pairs, the number and kind of operands (tool ids are checked against the
// tool records). "--help" / "-h" anywhere gives an invocation of `help` for that row. Texts never repeat a
// word that could be a key: only short identifier-like words are quoted back.
std::expected<Invocation, UsageError> parse_command_line(const std::vector<std::string>& words,
                                                         const std::vector<Subcommand>& table = subcommands());

// The word itself when it is short and looks like a name (letters, digits, ".", "_", "-", at most 24),
// otherwise empty: what an error may repeat of the user's input.
std::string shown_word(std::string_view word);

}  // namespace orvane::cli
