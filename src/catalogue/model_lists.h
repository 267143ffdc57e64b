// The model lists offered before the relay's own lists are loaded (by a record's model group), and the
// models of each vendor's official API.
#pragma once

#include <string_view>
#include <vector>

namespace orvane {

// "claude", "gpt", "gemini", "qwen" or "mix"; an unknown group offers nothing.
const std::vector<std::string_view>& group_models(std::string_view group);
// "anthropic", "openai", "gemini", "dashscope" or "moonshot"; an unknown API offers nothing.
const std::vector<std::string_view>& official_models(std::string_view api);

}  // namespace orvane
