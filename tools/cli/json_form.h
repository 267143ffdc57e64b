// orvane-cli COMMAND ['JSON-ARGS' | -]: one command of the command table, for scripts and tests; "-" reads the
// arguments from standard input. A secret member ("key", "apiKey", …) on the command line is refused (exit 2).
#pragma once

namespace orvane::cli {

// Prints the JSON value (exit 0), the failure text on stderr (exit 1), or an argument / unknown-command
// error (exit 2). Never repeats the argument, which may carry a key.
int run_json_form(int argc, char** argv);

}  // namespace orvane::cli
