// Shell completion for bash, zsh and fish, generated from the subcommand table and the tool records, so
// that it always offers this build's subcommands, flags and tool ids.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "subcommand.h"

namespace orvane::cli {

// The script for `shell` ("bash", "zsh" or "fish") completing `table`'s subcommands (groups included),
// their flags, and as operands the tool ids, model groups, shells or subcommand names the rows take.
std::string completion_script(std::string_view shell, const std::vector<Subcommand>& table,
                              const std::vector<std::string>& tool_ids);

}  // namespace orvane::cli
