// orvane-cli SUBCOMMAND [FLAGS] [OPERANDS]: the form people type (subcommand_table.cpp).
#pragma once

#include <string_view>

namespace orvane::cli {

// Whether the first argument starts the typed form: a subcommand, or a flag (--help, --version).
// Anything else is the name of a command of the table (json_form.h).
bool is_typed_form(std::string_view first_argument);

// Parses and runs; answers the exit code (subcommand.h).
int run_typed_form(int argc, char** argv);

}  // namespace orvane::cli
