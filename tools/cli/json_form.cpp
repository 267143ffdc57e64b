#include "json_form.h"

#include <iostream>
#include <iterator>

#include "app/dispatch.h"
#include "formats/json_pretty.h"
#include "help_text.h"
#include "history/secret_mask.h"
#include "table_call.h"

namespace orvane::cli {
namespace {

// The name of the first member, at any depth, that holds a secret by its name ("key", "apiKey",
// "GITHUB_TOKEN" in an environment): such a value does not belong on a command line.
std::optional<std::string> secret_member(const nlohmann::json& value) {
  if (value.is_object()) {
    for (const auto& [name, member] : value.items()) {
      if (member.is_string() && !member.get_ref<const std::string&>().empty() && is_secret_name(name)) return name;
      if (auto inner = secret_member(member)) return inner;
    }
  } else if (value.is_array()) {
    for (const nlohmann::json& item : value)
      if (auto inner = secret_member(item)) return inner;
  }
  return std::nullopt;
}

}  // namespace

int run_json_form(int argc, char** argv) {
  if (argc < 2 || argc > 3) return fail(2, usage_text());
  const std::string name = argv[1];
  const Command* command = find_command(name);
  if (!command) return fail(2, unknown_command_text(name));
  nlohmann::json args = nlohmann::json::object();
  if (argc == 3) {
    // "-": the arguments come on standard input, where a key may go (ps and the shell's history keep the
    // command line).
    const bool from_stdin = std::string_view(argv[2]) == "-";
    const std::string text =
        from_stdin ? std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()) : argv[2];
    std::optional<nlohmann::json> parsed = parse_json(text);
    if (!parsed) return fail(2, "参数不是有效的 JSON，或嵌套过深");
    if (auto secret = secret_member(*parsed); secret && !from_stdin)
      return fail(2, "参数 " + mask_secret_text(*secret) + " 是密钥，不能写在命令行上（ps 和 shell 历史会记下它）：请用 orvane-cli " +
                         name + " - 从标准输入传入参数");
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
