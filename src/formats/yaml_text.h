// YAML text of new values for the format-preserving YAML editor: scalars quoted only where a reader
// would take them for something else, flat flow collections, and block-style lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "formats/json_pretty.h"

namespace orvane::yaml_text {

// How new block text is written.
struct Style {
  std::size_t step = 2;                 // a mapping below its key: this many columns further in
  std::size_t seq_offset = 2;           // a sequence below its key: its dashes this many columns further in
  std::vector<std::string> first_keys;  // members of a new mapping written first, in this order
};

bool is_collection(const Json& value);
// A list or mapping of scalars only (or an empty one): what may be written in flow style on one line.
bool is_flat(const Json& value);

// A scalar: a string plain when it starts with a letter (ASCII or not) or "/", is no word a YAML 1.1 or
// 1.2 reader takes for a boolean or null, and holds nothing that ends or changes a plain scalar;
// otherwise double-quoted, or in `quote` ('\'' or '"') when given and possible. Numbers, booleans and
// null as JSON writes them.
std::string scalar_text(const Json& value, char quote = 0, bool in_flow = false);

// "[a, b]" or "{a: b}" for a flat list or mapping.
std::string flow_text(const Json& value);

// The lines (without line breaks) of a mapping or list in block style, its keys or dashes at `column`.
// Members of a mapping go in the order of style.first_keys for those it names, then "name", "type",
// "provider", "model", "command", "args", "url", then the rest.
void block_lines(const Json& value, std::size_t column, const Style& style, std::vector<std::string>& out);

// "- " and the item with its dash at `column`, its lines after the first `offset` columns further in.
void item_lines(const Json& item, std::size_t column, std::size_t offset, const Style& style,
                std::vector<std::string>& out);

std::string joined(const std::vector<std::string>& lines, const std::string& nl);

}  // namespace orvane::yaml_text
