// The help of the typed form: the list of subcommands, and each subcommand's usage, flags and examples.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "subcommand.h"

namespace orvane::cli {

// The first lines of the help, also printed when a command line does not fit at all.
std::string usage_text();

// `orvane-cli --help`: both forms, the subcommands, then every command of the table with its JSON
// arguments.
void print_overall_help();

// The help of the row that `path` (names from the top-level table down through groups) reaches; false
// when it reaches none.
bool print_subcommand_help(const std::vector<Subcommand>& table, const std::vector<std::string>& path);

}  // namespace orvane::cli
