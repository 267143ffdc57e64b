// Format-preserving YAML editor: a document is changed to hold given values while every byte it does
// not have to change stays as it was (comments, blank lines, key order, quoting and flow styles of the
// values it keeps, indentation, line ends, a final line break or its absence, "---" and a BOM). Every
// edit is checked with the full YAML parser: the document it leaves holds exactly the values asked for.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "formats/json_pretty.h"

namespace orvane::yaml_edit {

// A YAML document as text: one document whose top level is a mapping, or no content at all (an empty
// text, blanks, comments).
struct Document {
  std::string text;
};

// Fails with a short Chinese reason: "第 N 行：" and the parser's own text when the text does not parse;
// otherwise what keeps it from being edited in place (several documents, a top level that is not a
// mapping, tab indentation, a layout the editor does not follow).
std::expected<Document, std::string> parse(std::string_view text);

// The values the document holds, as YAML's core schema reads them (json_of_yaml); an empty object for a
// document without content.
Json value(const Document& doc);

// Changes the document so that it holds exactly `want` (an object), touching only what differs:
// - a mapping keeps its members in their place; members `want` lacks are taken out with their lines,
//   new ones go after its last member, indented like their siblings;
// - a sequence keeps the items `want` keeps, in their form; an item `want` has in place of an old one
//   (both mappings with the same "name", or neither naming itself) is changed member by member, the
//   others are taken out or put in where `want` has them, each new item with the comments directly
//   above the item it comes before left above that item;
// - any other value that differs is replaced whole, in block style (a flat list or mapping that was
//   written in flow style is written in flow style again); a trailing comment on its key's line stays.
// New text: block style, the members of a new mapping in the order of `first_keys` for those it names,
// then "name", "type", "provider", "model", "command", "args", "url", then the rest; a string that a
// YAML reader would take for anything else double-quoted, a replaced quoted string in its old quotes. Fails,
// leaving the document as it was, with a Chinese reason naming the line where a change would have to go
// inside a flow collection or through an anchor, alias or tag, or when the result would not read back as
// `want`.
std::expected<void, std::string> assign(Document& doc, const Json& want,
                                        const std::vector<std::string>& first_keys = {});

}  // namespace orvane::yaml_edit
