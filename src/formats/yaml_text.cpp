/*
 * Writes YAML text for Json values: strings plain, single- or double-quoted, one-line flow
 * collections, and block lines for mappings and sequences. string_text picks the quoting, keeping
 * a single-quoted string single-quoted when it can and falling back to double quotes whenever
 * plain_ok refuses; key_text does the same for keys. block_lines and item_lines call each other,
 * pushing one line per string into `out` with no breaks, and joined later puts the document's own
 * break between them. Style supplies the indent steps and the keys to order first.
 */
#include "formats/yaml_text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace orvane::yaml_text {
namespace {

// Plain scalars that YAML 1.1 readers resolve to booleans or null.
bool is_reserved_word(std::string_view s) {
  // The 1.1 words are here along with the core-schema ones, so strings like "yes" or "off" are
  // quoted for readers of either version.
  static constexpr std::array<std::string_view, 26> words = {
      "y",     "Y",     "yes",   "Yes", "YES", "n",  "N",   "no",  "No",  "NO",   "true", "True", "TRUE",
      "false", "False", "FALSE", "on",  "On",  "ON", "off", "Off", "OFF", "null", "Null", "NULL", "~"};
  return std::find(words.begin(), words.end(), s) != words.end();
}

// Strings holding any of these byte sequences are double-quoted, where double_quoted writes them
// as escapes.
bool has_line_separator(std::string_view s) {
  return s.find("\xC2\x85") != std::string_view::npos || s.find("\xE2\x80\xA8") != std::string_view::npos ||
         s.find("\xE2\x80\xA9") != std::string_view::npos || s.find("\xEF\xBB\xBF") != std::string_view::npos;
}

bool has_control(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// Conservative: a string is written plain only when it starts with a letter (ASCII or not) or "/", is
// not a reserved word, and holds nothing that ends or changes a plain scalar, so numbers, dates, ".inf"
// and friends are always quoted.
bool plain_ok(std::string_view s, bool in_flow) {
  if (s.empty() || is_reserved_word(s) || has_control(s) || has_line_separator(s)) return false;
  const auto first = static_cast<unsigned char>(s.front());
  // A first byte of 0x80 or more belongs to a non-ASCII character and passes; an ASCII start must
  // be a letter or '/', so "-x", "1a" and "*a" are quoted.
  if (!std::isalpha(first) && first < 0x80 && first != '/') return false;
  // A trailing space would be lost, and a trailing ':' would read as a key.
  if (s.back() == ' ' || s.back() == ':') return false;
  if (s.find(": ") != std::string_view::npos || s.find(" #") != std::string_view::npos) return false;
  // In a flow collection each of these characters would end or split the scalar: "a,b" inside [ ]
  // reads as two items.
  return !in_flow || s.find_first_of(",[]{}:#") == std::string_view::npos;
}

std::string double_quoted(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (u < 0x20 || u == 0x7F) {
      // Other control bytes become two hex digits: byte 1 is written "\x01".
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else if (s.substr(i, 2) == "\xC2\x85") {
      out += "\\N";
      ++i;
    } else if (s.substr(i, 3) == "\xE2\x80\xA8" || s.substr(i, 3) == "\xE2\x80\xA9") {
      out += s[i + 2] == '\xA8' ? "\\L" : "\\P";
      i += 2;
    } else if (s.substr(i, 3) == "\xEF\xBB\xBF") {
      out += "\\uFEFF";
      i += 2;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string string_text(std::string_view s, char quote, bool in_flow) {
  // An old single-quoted string stays single-quoted with each ' doubled ("it's" becomes 'it''s')
  // unless it holds bytes that only double quotes can escape.
  if (quote == '\'' && !has_control(s) && !has_line_separator(s)) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  }
  // A quote of '"' forces double quotes even where plain text would do.
  if (quote != '"' && plain_ok(s, in_flow)) return std::string(s);
  return double_quoted(s);
}

std::string key_text(std::string_view key) {
  return plain_ok(key, false) ? std::string(key) : double_quoted(key);
}

// Members of a new mapping: those the caller names first, in its order, then what names and locates an
// entry, as people write them, then the rest.
std::vector<std::string> ordered_keys(const Json& object, const std::vector<std::string>& first) {
  static constexpr std::array<std::string_view, 7> leading = {"name",    "type", "provider", "model",
                                                              "command", "args", "url"};
  std::vector<std::string> keys;
  for (const std::string& key : first)
    if (object.contains(key) && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  for (std::string_view key : leading)
    if (object.contains(key) && std::find(keys.begin(), keys.end(), key) == keys.end())
      keys.emplace_back(key);
  for (const auto& [key, item] : object.items())
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  return keys;
}

}  // namespace

bool is_collection(const Json& value) {
  return value.is_object() || value.is_array();
}

bool is_flat(const Json& value) {
  // True when no member is an object or array; an empty value counts as flat.
  return std::none_of(value.begin(), value.end(), [](const Json& item) { return is_collection(item); });
}

std::string scalar_text(const Json& value, char quote, bool in_flow) {
  if (value.is_string()) return string_text(value.get_ref<const std::string&>(), quote, in_flow);
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_null()) return "null";
  if (value.is_binary()) {  // a number kept as its digits (parse_json)
    const auto& digits = value.get_binary();
    return std::string(digits.begin(), digits.end());
  }
  return value.dump();
}

std::string flow_text(const Json& value) {
  std::string out;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!out.empty()) out += ", ";
    if (value.is_object()) out += string_text(it.key(), 0, true) + ": ";
    out += scalar_text(*it, 0, true);
  }
  return value.is_object() ? "{" + out + "}" : "[" + out + "]";
}

// A non-empty collection is written at column + offset, then its first line is redone so the dash
// replaces part of its indent: with column 2 and offset 2, "    name: a" becomes "  - name: a".
void item_lines(const Json& item, std::size_t column, std::size_t offset, const Style& style,
                std::vector<std::string>& out) {
  if (!is_collection(item) || item.empty()) {
    out.push_back(std::string(column, ' ') + "- " +
                  (is_collection(item) ? (item.is_object() ? "{}" : "[]") : scalar_text(item)));
    return;
  }
  const std::size_t first = out.size();
  block_lines(item, column + offset, style, out);
  out[first] =
      std::string(column, ' ') + "-" + std::string(offset - 1, ' ') + out[first].substr(column + offset);
}

void block_lines(const Json& value, std::size_t column, const Style& style, std::vector<std::string>& out) {
  const std::string indent(column, ' ');
  if (value.is_array()) {
    for (const Json& item : value) item_lines(item, column, 2, style, out);
    return;
  }
  for (const std::string& key : ordered_keys(value, style.first_keys)) {
    const Json& item = value[key];
    if (!is_collection(item) || item.empty()) {
      out.push_back(indent + key_text(key) + ": " +
                    (is_collection(item) ? (item.is_object() ? "{}" : "[]") : scalar_text(item)));
      continue;
    }
    out.push_back(indent + key_text(key) + ":");
    // A nested mapping moves in by style.step and a nested sequence by style.seq_offset.
    block_lines(item, column + (item.is_object() ? style.step : style.seq_offset), style, out);
  }
}

std::string joined(const std::vector<std::string>& lines, const std::string& nl) {
  std::string out;
  // Breaks go between lines only, so no break follows the last line.
  for (const std::string& line : lines) out += (out.empty() ? "" : nl) + line;
  return out;
}

}  // namespace orvane::yaml_text
