/*
 * Turns YAML text into a single top-level mapping node and turns yaml-cpp nodes into Json values.
 * parse_yaml_mapping loads every document in the text and accepts only exactly one whose root is a
 * mapping; any exception becomes an empty result. json_of_yaml walks the tree with a
 * YamlJsonReader, which counts visited nodes and keeps the chain of collections it is inside, so a
 * tree that contains itself or grows past the node limit yields nothing.
 */
#include "formats/yaml_mapping.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace orvane {
namespace {

// Every visit counts, so a collection reached through several aliases counts once per occurrence.
constexpr std::size_t kMaxYamlJsonNodes = 1'000'000;

// A plain scalar as YAML 1.2's core schema reads it.
Json plain_scalar(const std::string& text) {
  if (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL") return nullptr;
  if (text == "true" || text == "True" || text == "TRUE") return true;
  if (text == "false" || text == "False" || text == "FALSE") return false;
  std::int64_t whole = 0;
  const char* end = text.data() + text.size();
  // A leading '+' is stepped over because from_chars does not take it: "+5" reads as the integer
  // 5.
  const char* start = text.data() + (text.front() == '+' ? 1 : 0);
  if (auto [at, error] = std::from_chars(start, end, whole); error == std::errc() && at == end) return whole;
  double number = 0;
  // Integers are tried first, so "10" stays an integer and "1.5" becomes a double; "inf" or "nan"
  // fail isfinite and stay strings.
  if (auto [at, error] = std::from_chars(start, end, number); error == std::errc() && at == end && std::isfinite(number))
    return number;
  return text;
}

struct YamlJsonReader {
  std::vector<YAML::Node> ancestors;
  std::size_t nodes = 0;

  std::optional<Json> read(const YAML::Node& node) {
    if (++nodes > kMaxYamlJsonNodes) return std::nullopt;
    for (const YAML::Node& a : ancestors)
      if (a.is(node)) return std::nullopt;
    switch (node.Type()) {
      case YAML::NodeType::Undefined:
      case YAML::NodeType::Null:
        return Json(nullptr);
      case YAML::NodeType::Scalar:
        // Only untagged or "?"-tagged scalars get core-schema resolution; any other tag keeps the
        // text as a string.
        return node.Tag() == "?" || node.Tag().empty() ? plain_scalar(node.Scalar()) : Json(node.Scalar());
      case YAML::NodeType::Sequence:
      case YAML::NodeType::Map:
        break;
    }
    ancestors.push_back(node);
    Json out = node.IsSequence() ? Json::array() : Json::object();
    for (const auto& item : node) {
      std::optional<Json> value = read(node.IsSequence() ? item : item.second);
      if (!value) return std::nullopt;
      if (node.IsSequence())
        out.push_back(std::move(*value));
      else
        out[item.first.IsScalar() ? item.first.Scalar() : std::string()] = std::move(*value);
    }
    ancestors.pop_back();
    return out;
  }
};

}  // namespace

std::optional<YAML::Node> parse_yaml_mapping(std::string_view text) {
  try {
    std::vector<YAML::Node> docs = YAML::LoadAll(std::string(text));
    if (docs.size() != 1 || !docs.front().IsMap()) return std::nullopt;
    return docs.front();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Json> json_of_yaml(const YAML::Node& node) {
  return YamlJsonReader{}.read(node);
}

}  // namespace orvane
