/*
 * Runs commands of the command table in-process and routes their output: call_command finds,
 * decodes and runs a command, failing with the text of the first step that fails, while
 * printed_as_json and fail decide what reaches stdout and stderr.
 */
#include "table_call.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "app/dispatch.h"
#include "subcommand.h"
#include "history/secret_mask.h"

namespace orvane::cli {

CommandResult call_command(std::string_view name, const nlohmann::json& args) {
  const Command* command = find_command(name);
  if (!command) return std::unexpected(unknown_command_text(name));
  auto decoded = decode_args(*command, args);
  if (!decoded) return std::unexpected(decoded.error());
  return run_command(*command, *decoded);
}

void print_json(const Value& answer) {
  std::cout << answer.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

StdoutAside::StdoutAside(bool active) {
  if (!active) return;
  std::cout.flush();
  std::fflush(stdout);
  // Both C++ and C buffers are flushed first so earlier text lands on the real stdout; if dup
  // fails, saved_ stays negative and the destructor restores nothing.
  saved_ = dup(STDOUT_FILENO);
  if (saved_ >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
}

StdoutAside::~StdoutAside() {
  if (saved_ < 0) return;
  std::cout.flush();
  std::fflush(stdout);
  dup2(saved_, STDOUT_FILENO);
  close(saved_);
}

int fail(int exit_code, std::string_view text) {
  std::cout.flush();
  std::cerr << without_control_characters(text) << "\n";
  return exit_code;
}

std::optional<int> printed_as_json(bool json, const CommandResult& result) {
  if (!json) return std::nullopt;
  if (!result) return fail(kExitFailed, result.error());
  print_json(*result);
  return kExitOk;
}

}  // namespace orvane::cli
