// The full TOML parser's view of a document, used to accept documents and to check every edit.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/toml_edit.h"

namespace orvane::toml_edit {

// Parses `text` with the full TOML parser; the error is a short Chinese description with the line number.
std::expected<void, std::string> check_syntax(std::string_view text);

// What one edit is meant to do: set a string, boolean or integer at `path`, or (monostate) remove the
// top-level key path[0].
struct Change {
  std::vector<std::string> path;
  std::variant<std::monostate, std::string, bool, long long> value;
};

// True when `after` parses and holds exactly the values of `before` with `change` applied.
bool applies_exactly(std::string_view before, std::string_view after, const Change& change);

// True when `after` parses and holds exactly the values of `before` with the table or value at `path`
// removed (tables left empty by that and missing from `after` do not count), then, when `entries` is
// given, the table at `path` set to them.
bool replaces_exactly(std::string_view before, std::string_view after, const std::vector<std::string>& path,
                      const SectionEntries* entries);

}  // namespace orvane::toml_edit
