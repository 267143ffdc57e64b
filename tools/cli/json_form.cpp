#include "json_form.h"

#include <iostream>

#include "app/dispatch.h"
#include "formats/json_pretty.h"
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
    std::optional<nlohmann::json> parsed = parse_json(argv[2]);
    if (!parsed) return fail(2, "参数不是有效的 JSON，或嵌套过深");
    args = std::move(*parsed);
  }
  auto decoded = decode_args(*command, args);
  if (!decoded) return fail(2, decoded.error());
  auto result = run_command(*command, *decoded);
  if (!result) return fail(1, result.error());
  print_json(*result);
  return 0;
}

}  // namespace orvane::cli
