#include "formats/toml_check.h"

#include <optional>
#include <sstream>

#include <toml++/toml.h>

namespace orvane::toml_edit {
namespace {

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
    table->insert_or_assign(leaf, static_cast<int64_t>(*number));
  } else {
    table->insert_or_assign(leaf, std::get<bool>(change.value));
  }
  return true;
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

bool applies_exactly(std::string_view before, std::string_view after, const Change& change) {
  std::optional<toml::table> expected = parse_tree(before);
  const std::optional<toml::table> actual = parse_tree(after);
  if (!expected || !actual || !apply(*expected, change)) return false;
  return json_of(*expected) == json_of(*actual);
}

}  // namespace orvane::toml_edit
