// orvane-cli: the typed subcommands people use (typed_form.h), and `orvane-cli COMMAND ['JSON-ARGS']`,
// which runs one command of the command table for scripts and tests (json_form.h). Both go through the
// same dispatcher as the window.
#include "ending_signals.h"
#include "json_form.h"
#include "platform/broken_pipe.h"
#include "typed_form.h"

int main(int argc, char** argv) {
  orvane::platform::survive_broken_pipes();
  const orvane::cli::EndingSignals ending_signals;
  if (argc >= 2 && orvane::cli::is_typed_form(argv[1])) return orvane::cli::run_typed_form(argc, argv);
  return orvane::cli::run_json_form(argc, argv);
}
