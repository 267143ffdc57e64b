// orvane-cli COMMAND ['JSON-ARGS']: runs one command of the command table in-process, through the same
// dispatcher as the window. Prints the JSON value (exit 0), the failure text on stderr (exit 1), or an
// argument / unknown-command error (exit 2).
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "app/dispatch.h"
#include "cli_modes.h"
#include "ending_signals.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << orvane::cli::usage_text() << "\n（orvane-cli --help 列出全部命令）\n";
    return 2;
  }
  const orvane::cli::EndingSignals ending_signals;
  const std::string name = argv[1];
  const std::optional<std::string> argument = argc == 3 ? std::optional<std::string>(argv[2]) : std::nullopt;
  if (int code = 0; orvane::cli::run_human_mode(name, argument, code)) return code;

  const orvane::Command* command = orvane::find_command(name);
  if (!command) {
    std::cerr << orvane::unknown_command_text(name) << "\n";
    return 2;
  }
  nlohmann::json args = nlohmann::json::object();
  if (argc == 3) {
    args = nlohmann::json::parse(argv[2], nullptr, false);
    if (args.is_discarded()) {
      // Never repeat the argument: it may carry a key.
      std::cerr << "参数不是有效的 JSON\n";
      return 2;
    }
  }
  auto decoded = orvane::decode_args(*command, args);
  if (!decoded) {
    std::cerr << decoded.error() << "\n";
    return 2;
  }
  auto result = orvane::run_command(*command, *decoded);
  if (!result) {
    std::cerr << result.error() << "\n";
    return 1;
  }
  std::cout << result->dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  return 0;
}
