// Path patterns: a leading "~", %VAR% and $VAR variables, and at most one "*" standing for one entry of
// a directory.
#include <cstdlib>

#include "catalogue/catalogue.h"
#include "catalogue/probe.h"

namespace orvane {
namespace {

std::optional<std::string> env_text(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // An empty value counts as unset: "%APPDATA%/npm" would otherwise become "/npm".
  const char* value = std::getenv(name.c_str());
  if (!value || !*value || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

// Letters, digits and "_"; any non-ASCII byte counts as part of a letter of another script.
bool is_name_byte(char c) {
  auto b = static_cast<unsigned char>(c);
  return b >= 0x80 || b == '_' || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

}  // namespace

std::optional<std::string> expand_path(std::string_view pattern) {
  std::string text(pattern);
  if (text.starts_with('~')) {
    auto home = home_dir();
    if (!home) return std::nullopt;
    text = lossy_utf8(home->native()) + text.substr(1);
  }
  // %VAR%: every replacement starts the scan again from the beginning.
  for (size_t open; (open = text.find('%')) != std::string::npos;) {
    size_t close = text.find('%', open + 1);
    if (close == std::string::npos) return std::nullopt;
    auto value = env_text(text.substr(open + 1, close - open - 1));
    if (!value) return std::nullopt;
    text.replace(open, close - open + 1, *value);
  }
  // $VAR: percent signs a value brings in stay as they are.
  for (size_t dollar; (dollar = text.find('$')) != std::string::npos;) {
    size_t end = dollar + 1;
    while (end < text.size() && is_name_byte(text[end])) ++end;
    if (end == dollar + 1) break;
    auto value = env_text(text.substr(dollar + 1, end - dollar - 1));
    if (!value) return std::nullopt;
    text.replace(dollar, end - dollar, *value);
  }
  return text;
}

std::optional<std::filesystem::path> resolve_candidate(std::string_view pattern) {
  namespace fs = std::filesystem;
  std::error_code ec;
  size_t star = pattern.find('*');
  if (star == std::string_view::npos) {
    auto expanded = expand_path(pattern);
    if (!expanded || !fs::exists(*expanded, ec)) return std::nullopt;
    return fs::path(*expanded);
  }
  std::string_view prefix = pattern.substr(0, star), suffix = pattern.substr(star + 1);
  while (prefix.ends_with('/')) prefix.remove_suffix(1);
  while (suffix.starts_with('/')) suffix.remove_prefix(1);
  auto dir = expand_path(prefix);
  if (!dir) return std::nullopt;
  fs::directory_iterator entries(*dir, ec);
  if (ec) return std::nullopt;
  for (; entries != fs::directory_iterator(); entries.increment(ec)) {
    if (ec) break;
    fs::path candidate = fs::path(*dir) / entries->path().filename();
    if (!suffix.empty()) candidate /= suffix;
    if (fs::exists(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

}  // namespace orvane
