// Hides the values of secret settings (names holding "key", "token", "secret", "password" or "auth") in
// the text of a configuration file, except their last four characters, before it is shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// "sk-abcdef1234" gives "****1234"; four characters or fewer stay as they are.
std::string mask_secret(std::string_view value);

// Every line of a JSON, TOML, YAML or NAME=VALUE text, with secret values masked. A secret array that
// spans several lines ("api_keys": [ ... ]) has each of its strings masked.
std::vector<std::string> mask_secret_lines(const std::vector<std::string>& lines);

}  // namespace orvane
