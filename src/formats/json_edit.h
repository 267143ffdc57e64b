// Format-preserving JSON editor, for strict JSON and for JSON with comments: a write changes only the
// members whose values change, and every other byte stays as it was (member order, indentation, spacing,
// comments, line ends, the final newline or its absence, number spellings, escapes). A new member goes
// at the end of its object, indented like its siblings. Every edit is checked by parsing the result.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "formats/json_pretty.h"
#include "formats/json_scan.h"

namespace orvane::json_edit {

// A JSON text and the value it holds. A blank text holds nothing yet (`value` is null).
struct Document {
  std::string text;
  Dialect dialect = Dialect::strict;
  Json value;
  std::optional<Scan> scanned = {};  // where things sit in `text`, kept for the first edit (none when blank)
};

// Reads `text`; the error names the line ("第 3 行：…").
std::expected<Document, std::string> parse(std::string_view text, Dialect dialect);

// The text of `doc` changed so that it holds `after`. A blank document gets the pretty form with a final
// newline. Fails only when the document cannot hold `after` as edited (which is checked, never assumed).
std::expected<std::string, std::string> rewrite(const Document& doc, const Json& after);

}  // namespace orvane::json_edit
