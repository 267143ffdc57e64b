#include "json_form.h"

#include <iostream>

#include "app/dispatch.h"
#include "help_text.h"
#include "table_call.h"

namespace orvane::cli {

int run_json_form(int argc, char** argv) {
  if (argc < 2 || argc > 3) return fail(2, usage_text());
  const std::string name = argv[1];
  const Command* command = find_command(name);
  if (!command) return fail(2, unknown_command_text(name));
  nlohmann::json args = nlohmann::json::object();
  if (argc == 3) {
    args = nlohmann::json::parse(argv[2], nullptr, false);
    if (args.is_discarded()) return fail(2, "参数不是有效的 JSON");
  }
  auto decoded = decode_args(*command, args);
  if (!decoded) return fail(2, decoded.error());
  auto result = run_command(*command, *decoded);
  if (!result) return fail(1, result.error());
  print_json(*result);
  return 0;
}

}  // namespace orvane::cli
