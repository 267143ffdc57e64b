// The block layout of one YAML document as byte ranges, for the format-preserving YAML editor: every
// line, and the tree of block mappings and sequences down to the values they hold. Values the editor
// replaces whole (scalars of every style, flow collections, block scalars) are ranges only.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::yaml_scan {

struct Line {
  std::size_t start = 0;   // first byte
  std::size_t end = 0;     // before its "\n" or "\r\n" (or the end of the text)
  std::size_t next = 0;    // start of the next line (the end of the text for the last one)
  std::size_t indent = 0;  // leading spaces
  bool blank = false;      // spaces and tabs only
  bool comment = false;    // a comment only
};

enum class Kind {
  empty,         // no value after "key:" or "-": null
  scalar,        // plain, quoted or an alias, on one line or more
  block_scalar,  // "|" or ">" with its indented lines
  flow,          // [ … ] or { … }
  mapping,       // block mapping
  sequence,      // block sequence
};

struct Member {
  std::size_t line = 0;       // the line of its key
  std::size_t key_start = 0;  // first byte of the key
  std::size_t colon_end = 0;  // just after the ":" that ends the key
  int value = -1;             // node index
};

struct Item {
  std::size_t line = 0;  // the line of its "-"
  std::size_t dash = 0;  // the "-"
  int value = -1;        // node index
};

struct Node {
  Kind kind = Kind::empty;
  std::size_t start = 0;       // first byte of the value (its properties included); for empty, where one goes
  std::size_t end = 0;         // one past its last byte (comments after it not included)
  std::size_t first_line = 0;  // lines of start and end
  std::size_t last_line = 0;
  std::size_t column = 0;  // mappings and sequences: the column of their keys or dashes
  bool props = false;      // an anchor, a tag or an alias
  char quote = 0;          // scalars: '"' or '\'' when quoted
  std::vector<Member> members;
  std::vector<Item> items;
};

struct Scan {
  std::vector<Line> lines;
  std::vector<Node> nodes;
  int root = -1;
  // The lines of the document's content: after a leading BOM, directives and "---", before a closing
  // "..." (or the end of the text).
  std::size_t body_first = 0;
  std::size_t body_end = 0;  // one past the last line of the body
  std::string nl;            // the text's own line break: "\r\n" when its first line ends so

  const Node& node(int index) const {
    return nodes[static_cast<std::size_t>(index)];
  }
  std::size_t line_of(std::size_t pos) const;
};

// The layout of `text`, which must be one YAML document. Fails with a short Chinese reason naming the
// line ("第 N 行…") for tab indentation and for forms the layout does not follow (complex keys, a
// document marker with content on its line).
std::expected<Scan, std::string> scan(std::string_view text);

}  // namespace orvane::yaml_scan
