/*
 * Edits are checked by re-parsing with toml++. Each check parses the text from before and after
 * the edit, applies the intended change to the "before" tree, and compares the two trees through
 * their JSON serialization. parse_tree turns parse errors into an empty result. apply and table_of
 * rebuild what an edit is meant to produce, and table_at walks nested tables without creating any.
 * check_syntax is the only function that passes on the parser's error text, prefixed with the line
 * where the error starts.
 */
#include "formats/toml_check.h"

#include <optional>
#include <sstream>

#include <toml++/toml.h>

namespace orvane::toml_edit {
namespace {

// A parse error gives nullopt instead of an exception, so a check that meets unparsable text
// simply fails.
std::optional<toml::table> parse_tree(std::string_view text) {
  try {
    return toml::parse(text);
  } catch (const toml::parse_error&) {
    return std::nullopt;
  }
}

// Tables are ordered maps, so two trees hold the same values exactly when their JSON forms match
// (this also treats NaN like any other value).
std::string json_of(const toml::table& table) {
  std::ostringstream out;
  out << toml::json_formatter{table};
  return out.str();
}

// Applies the change to the tree as the editor should have applied it to the text. A removal works
// only on one top-level key and is false when that key was absent, so removing nothing does not
// pass. For a set, missing intermediate tables are created empty, and an existing segment that is
// not a table fails. Example: path {a,b,c} with no `a` inserts a = {}, then a.b = {}, then assigns
// c.
bool apply(toml::table& root, const Change& change) {
  if (change.path.empty()) return false;
  if (std::holds_alternative<std::monostate>(change.value)) {
    if (change.path.size() != 1) return false;
    return root.erase(change.path[0]) == 1;
  }
  toml::table* table = &root;
  for (std::size_t i = 0; i + 1 < change.path.size(); ++i) {
    toml::node* node = table->get(change.path[i]);
    if (!node) node = &table->insert(change.path[i], toml::table{}).first->second;
    table = node->as_table();
    if (!table) return false;
  }
  const std::string& leaf = change.path.back();
  if (const auto* text = std::get_if<std::string>(&change.value)) {
    table->insert_or_assign(leaf, *text);
  } else if (const auto* number = std::get_if<long long>(&change.value)) {
    // Converted to int64_t, the integer type toml++ stores.
    table->insert_or_assign(leaf, static_cast<int64_t>(*number));
  } else {
    // Monostate was handled above, so the remaining alternative is bool.
    table->insert_or_assign(leaf, std::get<bool>(change.value));
  }
  return true;
}

// Builds the table that put_section writes for `entries`: strings, booleans, integers, string
// arrays, and a string-to-string map as a subtable.
toml::table table_of(const SectionEntries& entries) {
  toml::table out;
  for (const auto& [key, value] : entries) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      out.insert_or_assign(key, *text);
    } else if (const auto* flag = std::get_if<bool>(&value)) {
      out.insert_or_assign(key, *flag);
    } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
      out.insert_or_assign(key, *number);
    } else if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
      toml::array array;
      for (const std::string& item : *list) array.push_back(item);
      out.insert_or_assign(key, std::move(array));
    } else {
      toml::table sub;
      for (const auto& [name, text] : std::get<std::map<std::string, std::string>>(value))
        sub.insert_or_assign(name, text);
      out.insert_or_assign(key, std::move(sub));
    }
  }
  return out;
}

// The table at the first `depth` keys of `path`; null when one of them is missing or not a table.
toml::table* table_at(toml::table& root, const std::vector<std::string>& path, std::size_t depth) {
  // Depth 0 returns the root itself.
  toml::table* table = &root;
  for (std::size_t i = 0; i < depth && table; ++i) {
    toml::node* node = table->get(path[i]);
    table = node ? node->as_table() : nullptr;
  }
  return table;
}

}  // namespace

std::expected<void, std::string> check_syntax(std::string_view text) {
  try {
    (void)toml::parse(text);
    return {};
  } catch (const toml::parse_error& e) {
    return std::unexpected("第 " + std::to_string(e.source().begin.line) + " 行：" +
                           std::string(e.description()));
  }
}

// The "before" tree plus the change is the expected tree. Equal JSON means the text edit changed
// that value and nothing else. If either side fails to parse, or apply fails, the result is false.
bool applies_exactly(std::string_view before, std::string_view after, const Change& change) {
  std::optional<toml::table> expected = parse_tree(before);
  const std::optional<toml::table> actual = parse_tree(after);
  if (!expected || !actual || !apply(*expected, change)) return false;
  return json_of(*expected) == json_of(*actual);
}

bool replaces_exactly(std::string_view before, std::string_view after, const std::vector<std::string>& path,
                      const SectionEntries* entries) {
  std::optional<toml::table> expected = parse_tree(before);
  std::optional<toml::table> actual = parse_tree(after);
  if (path.empty() || !expected || !actual) return false;
  // Drops whatever sits at `path`, table or value, when its parent exists.
  if (toml::table* parent = table_at(*expected, path, path.size() - 1)) parent->erase(path.back());
  // Walks upward. A parent left empty by the erase is dropped from the expected tree only if the
  // actual tree also lacks it, so either outcome of the text edit passes. For path {a,b,c}, depth
  // 2 checks a.b and depth 1 checks a.
  for (std::size_t depth = path.size() - 1; depth > 0; --depth) {
    toml::table* table = table_at(*expected, path, depth);
    if (table && table->empty() && !table_at(*actual, path, depth))
      table_at(*expected, path, depth - 1)->erase(path[depth - 1]);
  }
  // Re-adds the table the way apply does, creating missing intermediate tables, then assigns the
  // whole entry table at the last key.
  if (entries) {
    toml::table* table = &*expected;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      toml::node* node = table->get(path[i]);
      if (!node) node = &table->insert(path[i], toml::table{}).first->second;
      table = node->as_table();
      if (!table) return false;
    }
    table->insert_or_assign(path.back(), table_of(*entries));
  }
  return json_of(*expected) == json_of(*actual);
}

}  // namespace orvane::toml_edit
