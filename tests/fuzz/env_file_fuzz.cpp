// Fuzz target for the NAME=VALUE environment-file update (upsert_env_text) and its quoting of values.
// Input: the file's bytes, optionally followed by a NUL byte and pairs, one "NAME=VALUE" per line
// (names are reduced to [A-Z0-9_], values lose their line breaks). Without pairs, the Gemini and Qwen
// pairs are used.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/env_values.h"
#include "profiles/file_helpers.h"
#include "profiles/text_checks.h"

namespace {

using orvane::EnvPairs;

EnvPairs parse_pairs(std::string_view script) {
  EnvPairs pairs;
  for (const std::string& line : orvane::env_file_lines(script)) {
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name;
    for (char c : line.substr(0, eq))
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') name += c;
    std::string value;
    for (char c : line.substr(eq + 1))
      if (c != '\n' && c != '\r') value += c;
    if (!name.empty()) pairs.emplace_back(name, value);
  }
  return pairs;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view text = input;
  EnvPairs pairs = {{"GEMINI_API_KEY", "k"}, {"GOOGLE_GEMINI_BASE_URL", "https://r.example"},
                    {"OPENAI_API_KEY", "sk-1"}, {"OPENAI_BASE_URL", "https://r.example/v1"}, {"OPENAI_MODEL", "m"}};
  if (std::size_t nul = input.find('\0'); nul != std::string_view::npos) {
    text = input.substr(0, nul);
    pairs = parse_pairs(input.substr(nul + 1));
  }

  const auto updated = orvane::upsert_env_text(text, pairs);
  bool writable = true;
  for (const auto& [name, value] : pairs) writable = writable && orvane::env_value_text(value).has_value();
  check(updated.has_value() == writable);
  if (!updated) return 0;
  const std::string& out = *updated;
  const std::vector<std::string> before = orvane::env_file_lines(text);
  const std::vector<std::string> after = orvane::env_file_lines(out);

  // One line per line of the text, plus one line per name that was not there; the text ends as it did
  // unless a line was added, which ends with a line break.
  check(after.size() == before.size() ? out.ends_with('\n') == text.ends_with('\n') : out.back() == '\n');
  check(after.size() >= before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (after[i] == before[i]) continue;
    // A changed line is a replaced NAME=... line: the new line is NAME=VALUE of one pair.
    bool replaced = false;
    for (const auto& [name, value] : pairs)
      replaced = replaced || (orvane::trim_leading_unicode_whitespace(before[i]).starts_with(name + "=") &&
                              after[i] == name + "=" + *orvane::env_value_text(value));
    check(replaced);
  }

  // For each name, the first line that starts with NAME= holds the value of its last pair.
  // That value reads back as it was given.
  std::map<std::string, std::string> last;
  for (const auto& [name, value] : pairs) last[name] = value;
  for (const auto& [name, value] : last) {
    const std::string prefix = name + "=";
    bool found = false;
    for (const std::string& line : after) {
      if (!orvane::trim_leading_unicode_whitespace(line).starts_with(prefix)) continue;
      check(line == prefix + *orvane::env_value_text(value));
      check(orvane::env_value_unquoted(std::string_view(line).substr(prefix.size())) == value);
      found = true;
      break;
    }
    check(found);
  }

  // Applying the same pairs again changes nothing.
  check(orvane::upsert_env_text(out, pairs) == out);
  return 0;
}
