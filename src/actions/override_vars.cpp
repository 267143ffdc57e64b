#include "actions/override_vars.h"

namespace orvane {

namespace {

const std::vector<std::string_view> anthropic = {"ANTHROPIC_API_KEY",
                                                 "ANTHROPIC_AUTH_TOKEN",
                                                 "ANTHROPIC_BASE_URL",
                                                 "ANTHROPIC_MODEL",
                                                 "ANTHROPIC_DEFAULT_OPUS_MODEL",
                                                 "ANTHROPIC_DEFAULT_SONNET_MODEL",
                                                 "ANTHROPIC_DEFAULT_HAIKU_MODEL"};
const std::vector<std::string_view> openai = {"OPENAI_API_KEY", "OPENAI_BASE_URL", "OPENAI_API_BASE"};
const std::vector<std::string_view> codebuddy = {"CODEBUDDY_API_KEY", "CODEBUDDY_BASE_URL"};
const std::vector<std::string_view> gemini = {"GEMINI_API_KEY", "GOOGLE_API_KEY", "GOOGLE_GEMINI_BASE_URL"};
const std::vector<std::string_view> none = {};

struct ToolFamily {
  std::string_view tool_id;
  const std::vector<std::string_view>* family;
};

const ToolFamily tool_families[] = {
    {"claude", &anthropic}, {"claudedesktop", &anthropic}, {"gemini", &gemini},
    {"codex", &openai},     {"codexdesktop", &openai},     {"aider", &openai},
    {"opencode", &openai},  {"openclaw", &openai},         {"qwencode", &openai},
    {"zeroclaw", &openai},  {"picoclaw", &openai},         {"nanobot", &openai},
    {"hermes", &openai},    {"codebuddy", &codebuddy},     {"workbuddy", &codebuddy},
};

}  // namespace

const std::vector<std::string_view>& all_override_vars() {
  static const std::vector<std::string_view> all = [] {
    std::vector<std::string_view> out;
    for (const auto* family : {&anthropic, &openai, &codebuddy, &gemini})
      out.insert(out.end(), family->begin(), family->end());
    return out;
  }();
  return all;
}

const std::vector<std::string_view>& override_vars_for_tool(std::string_view tool_id) {
  for (const ToolFamily& row : tool_families)
    if (row.tool_id == tool_id) return *row.family;
  return none;
}

}  // namespace orvane
