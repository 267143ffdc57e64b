// Hides secrets in text before it is shown: the values of secret settings (names holding "key",
// "token", "secret", "password", "passwd", "auth" or "credential") in any of the formats the tools and
// start-up files use, tokens shaped like API keys, and keys Orvane knows exactly; each keeps only its
// last four characters. One linear pass per line: any line, however long, is safe to mask.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// "sk-abcdef1234" gives "****1234"; four characters or fewer stay as they are.
std::string mask_secret(std::string_view value);

// Whether a setting of this name holds a secret ("OPENAI_API_KEY", "apiKey", "auth_token", …).
bool is_secret_name(std::string_view name);

// Every line of a JSON (also on one line), TOML (inline tables too), YAML, NAME=VALUE, shell ("export",
// fish "set"), fish_variables or ~/.pam_environment text, commented or not, with secrets masked: values
// of secret settings, key-shaped tokens ("sk-…", "AIza…", …) and every text of `known`. A secret array
// that spans several lines ("api_keys": [ ... ]) has each of its strings masked.
std::vector<std::string> mask_secret_lines(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& known = {});

}  // namespace orvane
