/*
 * Reads values out of tool configuration files and explains why a file does not parse. read_model
 * and read_setting look up the tool's record, then text_at_paths parses the text by its format
 * (JSON in the record's dialect, TOML or YAML). It tries each key path in turn and returns the
 * first string found, where a "[0]" step picks an array's first element. config_parse_error parses
 * only to catch each library's exception and render its position as a "第 N 行" message.
 * recognise_route searches the raw text for the relay's URL or host, or an official API's host.
 */
#include "catalogue/tool_config.h"

#include <yaml-cpp/yaml.h>

#include <toml++/toml.h>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "catalogue/tool_records.h"
#include "formats/json_edit.h"
#include "formats/json_pretty.h"

namespace orvane {
namespace {

// A step equal to "[0]" always means the first array element, so a key literally named "[0]"
// cannot be addressed.
constexpr std::string_view kFirst = "[0]";  // the first element of an array
using KeyPath = std::vector<std::string_view>;

// Any missing key, non-object, empty array or non-string end gives none, never an exception. For
// example, {"models":[{"id":"x"}]} with the path models, [0], id gives "x".
std::optional<std::string> json_string_at(const nlohmann::json& doc, const KeyPath& path) {
  const nlohmann::json* node = &doc;
  for (std::string_view step : path) {
    if (step == kFirst) {
      if (!node->is_array() || node->empty()) return std::nullopt;
      node = &(*node)[0];
    } else {
      if (!node->is_object()) return std::nullopt;
      auto it = node->find(step);
      if (it == node->end()) return std::nullopt;
      node = &*it;
    }
  }
  // A number or boolean at the path gives none, not its text.
  return node->is_string() ? std::optional(node->get<std::string>()) : std::nullopt;
}

std::optional<std::string> toml_string_at(const toml::table& doc, const KeyPath& path) {
  // Indexing a toml++ node_view past a missing key or a wrong type yields an empty view, so the
  // loop needs no checks and value_exact then gives none.
  toml::node_view<const toml::node> node(doc);
  for (std::string_view step : path) node = step == kFirst ? node[0] : node[step];
  if (auto value = node.value_exact<std::string>()) return *value;
  return std::nullopt;
}

// An empty remainder is rejected, so "0x" alone stays text.
bool yaml_all_of(std::string_view text, bool (*wanted)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), wanted);
}

bool yaml_digit(char c) {
  return c >= '0' && c <= '9';
}

bool yaml_octal(char c) {
  return c >= '0' && c <= '7';
}

bool yaml_hex(char c) {
  return yaml_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A plain scalar that YAML's core schema reads as null, a boolean or a number. One pass over the text.
bool yaml_core_non_text(std::string_view text) {
  for (std::string_view word : {"~", "null", "Null", "NULL", "true", "True", "TRUE", "false", "False",
                                "FALSE", ".nan", ".NaN", ".NAN"})
    if (text == word) return true;
  // The 0o and 0x prefixes are checked before any sign is removed, so "0x1F" is a number while
  // "-0x1F" falls to the decimal grammar and counts as text.
  if (text.starts_with("0o")) return yaml_all_of(text.substr(2), yaml_octal);
  if (text.starts_with("0x")) return yaml_all_of(text.substr(2), yaml_hex);
  // One sign is allowed before .inf and decimals: "-.inf" and "+12" are not text.
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  if (text == ".inf" || text == ".Inf" || text == ".INF") return true;
  // [0-9]* ( "." [0-9]* )? ( [eE] [-+]? [0-9]+ )?, with a digit before or after the point.
  size_t i = 0;
  auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && yaml_digit(text[i])) ++i;
    return i - start;
  };
  // Digits on both sides of the point are counted together, so "." alone is text while "5." and
  // ".5" are numbers.
  size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  // An exponent needs at least one digit: "1e" is text and "1e+3" is a number.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (digits() == 0) return false;
  }
  // Anything left over makes it text: "12px" gives false.
  return i == text.size();
}

// A scalar counts as text unless its tag or, for a plain scalar, the core schema makes it null, a boolean
// or a number. Other tags are looked through.
bool yaml_is_text(const YAML::Node& node) {
  // Maps, sequences and null nodes never count as text.
  if (!node.IsScalar()) return false;
  const std::string& tag = node.Tag();
  // The non-specific "!" tag and an explicit string tag force text, so "!!str 123" gives "123".
  if (tag == "!" || tag == "tag:yaml.org,2002:str") return true;
  // Any other core-schema tag means not text; tags outside it fall through to the plain-scalar
  // test.
  if (tag.starts_with("tag:yaml.org,2002:")) return false;
  // An empty scalar reads as null, so it is not text.
  return !node.Scalar().empty() && !yaml_core_non_text(node.Scalar());
}

std::optional<std::string> yaml_string_at(YAML::Node node, const KeyPath& path) {
  for (std::string_view step : path) {
    if (step == kFirst) {
      if (!node.IsSequence() || node.size() == 0) return std::nullopt;
      node = node[0];
    } else {
      if (!node.IsMap()) return std::nullopt;
      node = node[std::string(step)];
    }
    // A missing key leaves the node undefined, which ends the walk with none.
    if (!node.IsDefined()) return std::nullopt;
  }
  return yaml_is_text(node) ? std::optional(node.Scalar()) : std::nullopt;
}

// The paths are tried in their order, so an earlier path wins whenever it holds a string.
template <typename Doc, typename At>
std::optional<std::string> first_string(const Doc& doc, const ModelKey& key, At at) {
  for (const KeyPath& path : key.paths)
    if (auto value = at(doc, path)) return value;
  return std::nullopt;
}

json_edit::Dialect dialect_of(const ToolRecord& record) {
  // A record without config settings has its JSON parsed strictly.
  return record.config ? record.config->json : json_edit::Dialect::strict;
}

std::optional<std::string> text_at_paths(const ModelKey& key, ConfigFormat format, const std::string& text,
                                         json_edit::Dialect dialect) {
  try {
    switch (format) {
      case ConfigFormat::json: {
        // A JSON text that json_edit::parse rejects gives none.
        auto doc = json_edit::parse(text, dialect);
        if (!doc) return std::nullopt;
        return first_string(doc->value, key, json_string_at);
      }
      case ConfigFormat::toml:
        // toml::parse and YAML::Load throw on bad syntax; the catch below turns that into none.
        return first_string(toml::parse(text), key, toml_string_at);
      case ConfigFormat::yaml:
        return first_string(YAML::Load(text), key, yaml_string_at);
      // Shell scripts are never searched for a model.
      case ConfigFormat::shell:
        return std::nullopt;
    }
  } catch (const std::exception&) {
    // A file that does not parse names no model.
  }
  return std::nullopt;
}

std::string at_line(std::size_t line, std::string_view reason) {
  return "第 " + std::to_string(line) + " 行：" + std::string(reason);
}

// nlohmann's text after its "[json.exception.parse_error.101] " tag.
std::string_view json_reason(const char* what) {
  std::string_view text(what);
  // This strips through the first "] ", turning "[json.exception.parse_error.101] parse error at…"
  // into "parse error at…".
  if (text.starts_with('[')) text.remove_prefix(std::min(text.find("] ") + 2, text.size()));
  return text;
}

// "parse error at line 3, column 11: reason" as "第 3 行第 11 列：reason"; none for other texts.
std::optional<std::string> json_place(std::string_view reason) {
  constexpr std::string_view kHead = "parse error at line ";
  if (!reason.starts_with(kHead)) return std::nullopt;
  size_t i = kHead.size();
  auto number = [&]() -> std::optional<std::string_view> {
    const size_t start = i;
    while (i < reason.size() && yaml_digit(reason[i])) ++i;
    if (i == start) return std::nullopt;
    return reason.substr(start, i - start);
  };
  const auto line = number();
  if (!line || !reason.substr(i).starts_with(", column ")) return std::nullopt;
  // This skips ", column ", which is nine bytes.
  i += 9;
  const auto column = number();
  if (!column || !reason.substr(i).starts_with(": ")) return std::nullopt;
  return "第 " + std::string(*line) + " 行第 " + std::string(*column) + " 列：" +
         std::string(reason.substr(i + 2));
}

}  // namespace

std::optional<std::string> config_parse_error(ConfigFormat format, const std::string& text,
                                              json_edit::Dialect dialect) {
  // An empty or whitespace-only file counts as parsing.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
  // For a lenient JSON dialect, json_edit's own error text is returned as it is.
  if (format == ConfigFormat::json && dialect != json_edit::Dialect::strict) {
    auto doc = json_edit::parse(text, dialect);
    return doc ? std::nullopt : std::optional(doc.error());
  }
  try {
    switch (format) {
      case ConfigFormat::json: {
        // The limit every JSON Orvane reads has; the parser's own text where the syntax is wrong.
        if (parse_json(text)) break;
        [[maybe_unused]] auto doc = nlohmann::json::parse(text);
        return at_line(1, "嵌套过深");
      }
      case ConfigFormat::toml: {
        [[maybe_unused]] auto doc = toml::parse(text);
        break;
      }
      case ConfigFormat::yaml: {
        [[maybe_unused]] auto doc = YAML::Load(text);
        break;
      }
      case ConfigFormat::shell:  // a script the tool runs: Orvane reads nothing out of it
        break;
    }
  } catch (const nlohmann::json::parse_error& error) {
    // Its text names the line and column already: "parse error at line 1, column 11: syntax error …".
    std::string reason(json_reason(error.what()));
    if (auto place = json_place(reason)) return *place;
    const std::size_t end = std::min<std::size_t>(error.byte == 0 ? 0 : error.byte - 1, text.size());
    return at_line(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'), reason);
  } catch (const toml::parse_error& error) {
    // toml++ lines are already 1-based; YAML marks are 0-based, hence the +1 below.
    return at_line(error.source().begin.line, error.description());
  } catch (const YAML::Exception& error) {
    return at_line(static_cast<std::size_t>(error.mark.line) + 1, error.msg);
  } catch (const std::exception& error) {
    // Any other exception's text is returned without a line.
    return std::string(error.what());
  }
  return std::nullopt;
}

std::string_view url_host(std::string_view url) {
  if (size_t scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  url = url.substr(0, url.find_first_of("/?#"));
  if (size_t at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
  if (url.starts_with('[')) return url.substr(0, url.find(']') + 1);
  return url.substr(0, url.find(':'));
}

std::optional<Route> recognise_route(std::string_view text) {
  std::string_view relay = settings::relay_base_url;
  // The relay is tested first, by its full base URL or its host alone, so a file naming both the
  // relay and a vendor counts as relay. It is a plain substring search, so a host anywhere in the
  // text matches.
  if (text.find(relay) != std::string_view::npos || text.find(url_host(relay)) != std::string_view::npos)
    return Route::relay;
  for (const OfficialApi& official : official_apis())
    if (text.find(url_host(official.base_url)) != std::string_view::npos) return Route::official;
  return std::nullopt;
}

std::optional<std::string> read_model(std::string_view id, const std::string& text) {
  const ToolRecord* record = find_record(id);
  if (!record || record->model.paths.empty()) return std::nullopt;
  auto model = text_at_paths(record->model, record->config_format, text, dialect_of(*record));
  // "vendor/model" gives "model"; with no slash, rfind returns npos, npos + 1 wraps to 0, and the
  // whole string is kept.
  if (model && record->model.after_last_slash) model = model->substr(model->rfind('/') + 1);
  return model;
}

std::optional<std::string> read_setting(std::string_view id, const std::vector<std::string_view>& path,
                                        const std::string& text) {
  const ToolRecord* record = find_record(id);
  if (!record || path.empty()) return std::nullopt;
  // The one path is wrapped as a ModelKey, so settings follow the same parsing and text rules as
  // models.
  return text_at_paths(ModelKey{{path}}, record->config_format, text, dialect_of(*record));
}

}  // namespace orvane
