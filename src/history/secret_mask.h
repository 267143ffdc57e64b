// Hides secrets in text before it is shown: the values of secret settings (see is_secret_name) in any of
// the formats the tools and start-up files use, tokens shaped like API keys or following "Bearer ", and
// keys Orvane knows exactly; each keeps only its last four characters. One linear pass per line: any
// line, however long, is safe to mask.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// "sk-abcdef1234" gives "****1234"; four characters or fewer stay as they are.
std::string mask_secret(std::string_view value);

// Whether a setting of this name holds a secret, by its words: "secret", "password", "credential" or
// "api key" anywhere, or a last word "key", "token" or "auth" ("OPENAI_API_KEY", "apiKey", "auth_token").
// "selectedAuthType", "max_tokens" and "model" are plain settings.
bool is_secret_name(std::string_view name);

// Every line of a JSON (also on one line), TOML (inline tables too), YAML, NAME=VALUE, shell ("export",
// fish "set"), fish_variables or ~/.pam_environment text, commented or not, with secrets masked: values
// of secret settings, key-shaped tokens ("sk-…", "AIza…", …) and every text of `known`. A secret array
// that spans several lines ("api_keys": [ ... ]) has each of its strings masked.
std::vector<std::string> mask_secret_lines(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& known = {});

// The one masking of every text Orvane shows from files and tools (diffs, verification output, failure
// texts): `text` line by line as mask_secret_lines masks it.
std::string mask_secret_text(std::string_view text, const std::vector<std::string>& known = {});

// The one cleaning of every text Orvane prints or answers that came from files, servers or tools (names,
// descriptions, reasons): control characters go (escape sequences whole, C0 but line feed and tab, DEL,
// C1), so such a text can neither drive a terminal nor redraw a line.
std::string without_control_characters(std::string_view text);

}  // namespace orvane
