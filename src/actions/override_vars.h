// Environment variables that override the configuration Orvane writes for a tool, as its record names
// them. Launch unsets them, diagnosis and the conflict check report them.
#pragma once

#include <string_view>
#include <vector>

namespace orvane {

// Every record's names once: Anthropic's, OpenAI's, the names tools read on their own, then Google's.
const std::vector<std::string_view>& all_override_vars();

// The names of a tool id's record (exact, case-sensitive); empty for editors, clawx and unknown ids.
const std::vector<std::string_view>& override_vars_for_tool(std::string_view tool_id);

}  // namespace orvane
