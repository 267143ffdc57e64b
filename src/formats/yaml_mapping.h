// A top-level YAML mapping read from a configuration file, and YAML nodes as the JSON values a reader
// sees. Files are changed through the format-preserving editor (formats/yaml_edit.h), never re-serialised.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <yaml-cpp/yaml.h>

#include "formats/json_pretty.h"

namespace orvane {

// The mapping when `text` holds exactly one YAML document whose top level is a mapping; none for invalid
// YAML, an empty text, several documents, or a top-level list or scalar.
std::optional<YAML::Node> parse_yaml_mapping(std::string_view text);

// The value a YAML reader sees: a plain scalar that reads as a boolean, an integer, a number or null
// becomes one, anything quoted or tagged as a string stays a string. None for a tree with a cycle or one
// that expands beyond a sane size.
std::optional<Json> json_of_yaml(const YAML::Node& node);

}  // namespace orvane
