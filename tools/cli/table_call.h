// The typed form runs the commands of the command table, through the same dispatcher as the window.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "app/command.h"

namespace orvane::cli {

// Runs the command `name` in this process with `args` (an object of its JSON arguments).
CommandResult call_command(std::string_view name, const nlohmann::json& args = nlohmann::json::object());

// The answer as `orvane-cli COMMAND 'JSON'` prints it: indented JSON and a line feed on stdout.
void print_json(const Value& answer);

// The text on stderr; answers `exit_code`.
int fail(int exit_code, std::string_view text);

// While it lives, what this process and the programs it runs write on stdout goes to stderr, so that with
// --json stdout holds the answer alone (an install run in the current terminal prints its progress).
class StdoutAside {
 public:
  explicit StdoutAside(bool active);
  ~StdoutAside();
  StdoutAside(const StdoutAside&) = delete;
  StdoutAside& operator=(const StdoutAside&) = delete;

 private:
  int saved_ = -1;
};

// With --json: prints the answer, or fails with its text (exit 1). Without: none, for the caller to print.
// Answers the exit code when it has printed.
std::optional<int> printed_as_json(bool json, const CommandResult& result);

}  // namespace orvane::cli
