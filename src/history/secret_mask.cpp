#include "history/secret_mask.h"

#include <algorithm>
#include <regex>

namespace orvane {
namespace {

// An optional quote, a name with a secret word in it, an optional quote, then ":" or "=".
const std::regex& secret_setting() {
  static const std::regex pattern(
      R"(^(\s*(?:export\s+)?["']?[\w.\-]*(?:key|token|secret|password|passwd|auth)[\w.\-]*["']?\s*[:=]\s*)(.*)$)",
      std::regex::icase | std::regex::optimize);
  return pattern;
}

// Masks every quoted string of `text`; `open` is left true when a "[" is not closed on this line.
std::string mask_quoted(std::string_view text, bool& open) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == ']') open = false;
    if (c != '"' && c != '\'') {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && text[end] != c) end += text[end] == '\\' ? 2 : 1;
    std::string_view value = text.substr(i + 1, std::min(end, text.size()) - i - 1);
    out += c + mask_secret(value) + (end < text.size() ? std::string(1, c) : "");
    i = end + 1;
  }
  return out;
}

// The value part of a secret setting: quoted strings masked, an array's strings masked, objects and
// empty values kept, a bare value (environment files, YAML) masked up to a trailing comma or comment.
std::string mask_value(std::string_view value, bool& open_array) {
  if (value.empty() || value.front() == '{') return std::string(value);
  if (value.front() == '[') {
    open_array = true;
    return mask_quoted(value, open_array);
  }
  if (value.front() == '"' || value.front() == '\'') {
    bool unused = false;
    return mask_quoted(value, unused);
  }
  std::size_t stop = std::min(value.find(" #"), value.size());
  while (stop > 0 && (value[stop - 1] == ' ' || value[stop - 1] == ',' || value[stop - 1] == '\r')) --stop;
  return mask_secret(value.substr(0, stop)) + std::string(value.substr(stop));
}

}  // namespace

std::string mask_secret(std::string_view value) {
  // Characters, not bytes: the tail never cuts a UTF-8 sequence.
  std::size_t start = value.size(), kept = 0;
  while (start > 0 && kept < 5) {
    --start;
    if ((static_cast<unsigned char>(value[start]) & 0xC0) != 0x80) ++kept;
  }
  if (kept <= 4) return std::string(value);
  std::size_t tail = start;
  while (++tail < value.size() && (static_cast<unsigned char>(value[tail]) & 0xC0) == 0x80) {
  }
  return "****" + std::string(value.substr(tail));
}

std::vector<std::string> mask_secret_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> masked;
  bool open_array = false;
  std::smatch match;
  for (const std::string& line : lines) {
    if (open_array) {
      masked.push_back(mask_quoted(line, open_array));
    } else if (std::regex_match(line, match, secret_setting())) {
      masked.push_back(match[1].str() +
                       mask_value(std::string_view(line).substr(match.position(2)), open_array));
    } else {
      masked.push_back(line);
    }
  }
  return masked;
}

}  // namespace orvane
