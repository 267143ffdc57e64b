// JSON as this program writes it: object keys in ascending byte order at every level, two-space
// indentation, non-ASCII characters as UTF-8, no final newline.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane {

// nlohmann::json keeps object members in a std::map, so keys come out sorted by their bytes.
using Json = nlohmann::json;

// The pretty form of `value`; on failure the serialiser's own error text.
std::expected<std::string, std::string> to_pretty_json(const Json& value);

// Strict JSON (no comments); none when the text is not one valid JSON value or nests deeper than
// 512 levels. Numbers keep their exact digits through to_pretty_json: one that a double cannot carry
// as written (18446744073709551617, 1e-400, thirty significant digits) is held as its text in a binary
// value; every other number is written back in the shortest form that reads back as the same value.
std::optional<Json> parse_json(std::string_view text);

}  // namespace orvane
