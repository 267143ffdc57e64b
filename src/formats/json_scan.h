// Syntax scan of a JSON document, or of JSON with comments and trailing commas (JSONC): where every
// value, member and comma sits in the text. The editor works on these byte ranges so that it can change
// one member and leave every other byte as it was.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::json_edit {

// How a tool reads a JSON file: strict JSON; with // and /* */ comments; or with comments and trailing
// commas (JSONC).
enum class Dialect { strict, comments, jsonc };

constexpr std::size_t kNoComma = std::string::npos;

struct Node;

// `"key": value` inside an object.
struct Member {
  std::string key;  // decoded
  std::size_t key_start = 0;
  std::size_t comma = kNoComma;  // the comma after the value, where there is one (a trailing one too)
};

struct Node {
  enum class Kind { object, array, scalar };
  Kind kind = Kind::scalar;
  std::size_t start = 0;  // the first byte of the value ('{', '[', '"', a digit …)
  std::size_t end = 0;    // after its last byte
  std::vector<Member> members;    // objects: one per member, in text order
  std::vector<Node> children;     // objects: the members' values; arrays: the elements
  std::vector<std::size_t> commas;  // arrays: the comma after each element, or kNoComma
};

struct Scan {
  // The text with every comment and the byte order mark turned into spaces (line breaks kept), so that
  // positions match the text; `strict` also has the trailing commas turned into spaces, for a strict
  // parser.
  std::string blanked;
  std::string strict;
  Node root;
};

// Scans `text`. Fails with a short Chinese description that names the line ("第 3 行：…"), also for a
// comment in a strict file, and for nesting deeper than 512 levels.
std::expected<Scan, std::string> scan(std::string_view text, Dialect dialect);

}  // namespace orvane::json_edit
