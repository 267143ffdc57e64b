#include "typed_form.h"

#include <unistd.h>

#include <iostream>

#include "actions/terminal_script.h"
#include "app/settings.h"
#include "parse_args.h"
#include "platform/terminal.h"
#include "table_call.h"

namespace orvane::cli {

namespace {

// Terminal scripts (install, launch, a runtime's repair) run in the terminal the command was typed in;
// without one they open a new terminal window as the app does, unless no window can be opened (no display,
// no terminal program), and then they run in this process all the same.
void choose_script_terminal() {
  const bool attached = isatty(STDIN_FILENO) || isatty(STDOUT_FILENO);
  if (attached || !platform::can_open_terminal_window()) set_script_terminal(ScriptTerminal::current);
}

}  // namespace

bool is_typed_form(std::string_view first_argument) {
  return first_argument.starts_with("-") || find_subcommand(subcommands(), first_argument);
}

int run_typed_form(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (words == std::vector<std::string>{"--version"}) {
    std::cout << "orvane-cli " << settings::version << "\n";
    return kExitOk;
  }
  auto call = parse_command_line(words);
  if (!call) return fail(kExitUsage, call.error().text);
  choose_script_terminal();
  return call->command->run(*call);
}

}  // namespace orvane::cli
