#include "catalogue/model_lists.h"

#include <utility>

namespace orvane {
namespace {

using List = std::vector<std::string_view>;
using Named = std::pair<std::string_view, List>;

const List kNoModels;

const List& in(const std::vector<Named>& table, std::string_view name) {
  for (const auto& [key, list] : table)
    if (key == name) return list;
  return kNoModels;
}

}  // namespace

const std::vector<std::string_view>& group_models(std::string_view group) {
  static const std::vector<Named> groups = {
      {"claude", {"claude-sonnet-5", "claude-opus-4-8", "claude-sonnet-4-6", "claude-opus-4-7", "claude-haiku-4-5-20251001"}},
      {"gpt", {"gpt-5.5", "gpt-5.4", "gpt-5.4-mini"}},
      {"gemini", {"gemini-3.5-flash", "gemini-3.1-pro-preview", "gemini-2.5-pro"}},
      {"qwen", {"qwen3.5-plus", "qwen-plus"}},
      {"mix", {"gpt-5.5", "claude-sonnet-5", "glm-5", "deepseek-v4-pro", "deepseek-v4-flash"}},
  };
  return in(groups, group);
}

const std::vector<std::string_view>& official_models(std::string_view api) {
  static const std::vector<Named> apis = {
      {"anthropic", {"claude-sonnet-5", "claude-opus-4-8", "claude-sonnet-4-6", "claude-haiku-4-5-20251001"}},
      {"openai", {"gpt-5.5", "gpt-5.4", "gpt-5.4-mini", "gpt-5.3-codex"}},
      {"gemini", {"gemini-3.5-flash", "gemini-3.1-pro-preview", "gemini-2.5-pro"}},
      {"dashscope", {"qwen3-coder-next", "qwen3-coder-plus", "qwen3-coder-flash", "qwen3.7-max"}},
      {"moonshot", {"kimi-k3", "kimi-k2.7-code", "kimi-k2.6"}},
  };
  return in(apis, api);
}

}  // namespace orvane
