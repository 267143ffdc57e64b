#include "formats/yaml_mapping.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace orvane {
namespace {

// Tag that marks a scalar this program set as a string (or one the file had quoted): written quoted
// whenever its plain form would read back as something else.
constexpr const char* kStringTag = "!";

// Plain scalars that YAML 1.1 readers resolve to booleans or null.
bool is_reserved_word(std::string_view s) {
  static constexpr std::array<std::string_view, 22> words = {
      "y", "Y", "yes", "Yes", "YES", "n", "N", "no", "No", "NO", "true", "True", "TRUE",
      "false", "False", "FALSE", "on", "On", "ON", "off", "Off", "OFF"};
  if (std::find(words.begin(), words.end(), s) != words.end()) return true;
  return s == "null" || s == "Null" || s == "NULL" || s == "~";
}

// Conservative: a plain scalar is kept only when it starts with a letter (ASCII or not) or "/" and is
// not a reserved word, so numbers, dates, ".inf" and friends are always quoted.
bool plain_reads_as_string(std::string_view s) {
  if (s.empty() || is_reserved_word(s)) return false;
  unsigned char c = static_cast<unsigned char>(s.front());
  return std::isalpha(c) || c >= 0x80 || c == '/';
}

constexpr std::size_t kMaxNodes = 1'000'000;

struct Writer {
  YAML::Emitter out;
  std::vector<YAML::Node> ancestors;
  std::size_t nodes = 0;
  std::string error;

  bool emit(const YAML::Node& node) {
    if (++nodes > kMaxNodes) {
      error = "YAML 别名展开后过大";
      return false;
    }
    for (const YAML::Node& a : ancestors)
      if (a.is(node)) {
        error = "YAML 中有循环引用";
        return false;
      }
    switch (node.Type()) {
      case YAML::NodeType::Undefined:
      case YAML::NodeType::Null:
        out << YAML::Null;
        return true;
      case YAML::NodeType::Scalar:
        return emit_scalar(node);
      case YAML::NodeType::Sequence:
      case YAML::NodeType::Map:
        break;
    }
    ancestors.push_back(node);
    bool ok = true;
    if (node.IsSequence()) {
      out << YAML::BeginSeq;
      for (const YAML::Node& item : node)
        if (!(ok = emit(item))) break;
      out << YAML::EndSeq;
    } else {
      out << YAML::BeginMap;
      for (const auto& member : node) {
        out << YAML::Key;
        if (!(ok = emit(member.first))) break;
        out << YAML::Value;
        if (!(ok = emit(member.second))) break;
      }
      out << YAML::EndMap;
    }
    ancestors.pop_back();
    return ok;
  }

  bool emit_scalar(const YAML::Node& node) {
    const std::string& tag = node.Tag();
    const std::string& value = node.Scalar();
    if (tag == kStringTag) {
      if (!plain_reads_as_string(value)) out << YAML::DoubleQuoted;
    } else if (!tag.empty() && tag != "?") {
      out << YAML::VerbatimTag(tag);
    }
    out << value;
    return true;
  }
};



constexpr std::size_t kMaxYamlJsonNodes = 1'000'000;

// A plain scalar as YAML 1.2's core schema reads it.
Json plain_scalar(const std::string& text) {
  if (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL") return nullptr;
  if (text == "true" || text == "True" || text == "TRUE") return true;
  if (text == "false" || text == "False" || text == "FALSE") return false;
  std::int64_t whole = 0;
  const char* end = text.data() + text.size();
  const char* start = text.data() + (text.front() == '+' ? 1 : 0);
  if (auto [at, error] = std::from_chars(start, end, whole); error == std::errc() && at == end) return whole;
  double number = 0;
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

void set_yaml_string(YAML::Node& mapping, const std::string& key, const std::string& value) {
  YAML::Node scalar(value);
  scalar.SetTag(kStringTag);
  // Rebuilt rather than assigned through mapping[key]: assigning would also change every alias of the
  // old value elsewhere in the file.
  YAML::Node rebuilt(YAML::NodeType::Map);
  bool found = false;
  for (const auto& member : mapping) {
    bool match = !found && member.first.IsScalar() && member.first.Scalar() == key;
    rebuilt[member.first] = match ? scalar : member.second;
    found = found || match;
  }
  if (!found) rebuilt[key] = scalar;
  mapping.reset(rebuilt);
}

std::expected<std::string, std::string> render_yaml(const YAML::Node& node) {
  Writer writer;
  writer.out.SetIndent(2);
  if (!writer.emit(node)) return std::unexpected(writer.error);
  if (!writer.out.good()) return std::unexpected(writer.out.GetLastError());
  std::string text = writer.out.c_str();
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

std::optional<Json> json_of_yaml(const YAML::Node& node) {
  return YamlJsonReader{}.read(node);
}

YAML::Node yaml_of_json(const Json& value) {
  if (value.is_object()) {
    YAML::Node map(YAML::NodeType::Map);
    for (const auto& [name, item] : value.items()) map[name] = yaml_of_json(item);
    return map;
  }
  if (value.is_array()) {
    YAML::Node list(YAML::NodeType::Sequence);
    for (const Json& item : value) list.push_back(yaml_of_json(item));
    return list;
  }
  if (value.is_string()) {
    YAML::Node text(value.get<std::string>());
    text.SetTag(kStringTag);
    return text;
  }
  if (value.is_null()) return YAML::Node(YAML::NodeType::Null);
  return YAML::Node(value.dump());
}

}  // namespace orvane
