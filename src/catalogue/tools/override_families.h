// The environment variables through which the vendors' own clients take a key, an endpoint or a model,
// shared by the records of every tool that reads them. They override what Orvane writes.
#pragma once

#include <string_view>
#include <vector>

namespace orvane::override_families {

inline const std::vector<std::string_view> anthropic = {"ANTHROPIC_API_KEY",
                                                        "ANTHROPIC_AUTH_TOKEN",
                                                        "ANTHROPIC_BASE_URL",
                                                        "ANTHROPIC_MODEL",
                                                        "ANTHROPIC_DEFAULT_OPUS_MODEL",
                                                        "ANTHROPIC_DEFAULT_SONNET_MODEL",
                                                        "ANTHROPIC_DEFAULT_HAIKU_MODEL"};
inline const std::vector<std::string_view> openai = {"OPENAI_API_KEY", "OPENAI_BASE_URL", "OPENAI_API_BASE"};
inline const std::vector<std::string_view> gemini = {"GEMINI_API_KEY", "GOOGLE_API_KEY", "GOOGLE_GEMINI_BASE_URL"};

}  // namespace orvane::override_families
