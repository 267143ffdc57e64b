// Environment variables that override the configuration Orvane writes for a tool: four families, each
// in a fixed order. Launch unsets them, diagnosis and the conflict check report them.
#pragma once

#include <string_view>
#include <vector>

namespace orvane {

// All 15 names: the Anthropic, OpenAI, CodeBuddy and Gemini families, in this order.
const std::vector<std::string_view>& all_override_vars();

// The family of a tool id (exact, case-sensitive); empty for editors, clawx and unknown ids.
const std::vector<std::string_view>& override_vars_for_tool(std::string_view tool_id);

}  // namespace orvane
