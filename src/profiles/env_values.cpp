#include "profiles/env_values.h"

#include <algorithm>

namespace orvane {
namespace {

// Characters that mean nothing special to a shell (in a word after "NAME=") or to a dotenv reader.
bool is_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_-./:@%+,=").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> env_value_text(std::string_view value) {
  if (std::all_of(value.begin(), value.end(), is_plain)) return std::string(value);
  if (value.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos) return std::nullopt;
  if (value.find('\'') == std::string_view::npos) return "'" + std::string(value) + "'";
  // Inside double quotes a shell still expands $ ` \ and ends at ", and dotenv keeps a backslash
  // before ", so such a value has no form both read the same.
  if (value.find_first_of("$`\\\"") == std::string_view::npos) return "\"" + std::string(value) + "\"";
  return std::nullopt;
}

std::string env_value_unquoted(std::string_view text) {
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
    text = text.substr(1, text.size() - 2);
  return std::string(text);
}

}  // namespace orvane
