// orvane-cli COMMAND ['JSON-ARGS']: one command of the command table, for scripts and tests.
#pragma once

namespace orvane::cli {

// Prints the JSON value (exit 0), the failure text on stderr (exit 1), or an argument / unknown-command
// error (exit 2). Never repeats the argument, which may carry a key.
int run_json_form(int argc, char** argv);

}  // namespace orvane::cli
