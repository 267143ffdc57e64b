// Format-preserving TOML editor: sets strings, booleans and integers at key paths and removes top-level keys
// while every byte it does not have to change stays as it was (comments, blank lines, order, line
// ends). Every edit is checked with the full TOML parser before it is kept, so a rendered document
// always parses and holds exactly the earlier values plus the change.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <string_view>
#include <vector>

namespace orvane::toml_edit {

// A TOML document as text. Valid TOML whenever it came from parse() or empty_document() and was
// changed only through the functions below.
struct Document {
  std::string text;
};

// Accepts a TOML 1.0 document; the error is a short Chinese description with the line number.
std::expected<Document, std::string> parse(std::string_view text);

Document empty_document();

// Sets the value at `path` (for example {"model_providers", "ov", "base_url"}):
// - an existing key keeps its place, comments and indentation; only its value is replaced;
// - a missing key is added at the end of its table (a top-level key before the first table header);
// - missing tables on the path are created as (nested) inline tables in their parent.
// Fails with a Chinese text naming the key when the document's shape does not allow it (a value on
// the path is not a table, or the key itself is a table).
std::expected<void, std::string> set_string(Document& doc, const std::vector<std::string>& path,
                                            std::string_view value);
std::expected<void, std::string> set_bool(Document& doc, const std::vector<std::string>& path, bool value);
std::expected<void, std::string> set_integer(Document& doc, const std::vector<std::string>& path,
                                             long long value);

// Removes the top-level key `key` with its value (a table of that name with all its sections).
// True when something was removed; keys of the same name inside other tables stay.
bool remove_top_level_key(Document& doc, std::string_view key);

// A value of a section written whole: a string, a boolean, an integer, a list of strings, or a table of
// strings (written as a section of its own below it).
using SectionValue = std::variant<std::string, bool, std::int64_t, std::vector<std::string>,
                                  std::map<std::string, std::string>>;
using SectionEntries = std::vector<std::pair<std::string, SectionValue>>;

// Removes the table or value at `path` wherever the document defines it: its [section] with the
// sections under it, and the keys of other sections (dotted or not) that lead into it. True when
// something was removed. Fails, leaving the document as it was, when it is defined inside an inline
// table of another key, or when the result would not hold exactly the earlier values less this one.
std::expected<bool, std::string> remove_table(Document& doc, const std::vector<std::string>& path);

// Writes the table at `path` whole as a [path] section holding `entries` (table values as sections of
// their own after it), replacing what defined it before: in the place of an earlier [path] section,
// otherwise at the end of the document. Checked like every edit.
std::expected<void, std::string> put_section(Document& doc, const std::vector<std::string>& path,
                                             const SectionEntries& entries);

std::string render(const Document& doc);

}  // namespace orvane::toml_edit
