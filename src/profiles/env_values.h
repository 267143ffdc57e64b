// Values in NAME=VALUE environment files, which both POSIX shells (a user may `source` the file) and
// dotenv readers (the Gemini and Qwen CLIs) read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The text after "NAME=" that both readers turn back into exactly `value`: the value itself when it holds
// only characters neither reader treats specially, else the value in single quotes (literal in both),
// else, for a value with a single quote, in double quotes. None when no form serves both: a line break
// or NUL, or a single quote together with one of $ ` \ ".
std::optional<std::string> env_value_text(std::string_view value);

// The value of such a text as a dotenv reader takes it: without one pair of surrounding quotes.
std::string env_value_unquoted(std::string_view text);

}  // namespace orvane
