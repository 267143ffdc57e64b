// A top-level YAML mapping read from an options file, changed key by key and written back in block
// style. Mapping keys keep their order; new keys are appended. YAML nodes as JSON values and back, for
// entries handled as JSON elsewhere.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <yaml-cpp/yaml.h>

#include "formats/json_pretty.h"

namespace orvane {

// The mapping when `text` holds exactly one YAML document whose top level is a mapping; none for invalid
// YAML, an empty text, several documents, or a top-level list or scalar.
std::optional<YAML::Node> parse_yaml_mapping(std::string_view text);

// Sets `key` to the string `value`: an existing key keeps its place, a new one goes last.
void set_yaml_string(YAML::Node& mapping, const std::string& key, const std::string& value);

// Block-style YAML text ending in a newline. Every scalar keeps its type when read back: one that was
// quoted, or a string set here that a YAML reader would take for a number, boolean or null, is written
// in double quotes. Fails with the reason when the tree cannot be written (a cyclic alias, or aliases
// that expand beyond a sane size).
std::expected<std::string, std::string> render_yaml(const YAML::Node& node);

// The value a YAML reader sees: a plain scalar that reads as a boolean, an integer, a number or null
// becomes one, anything quoted or tagged as a string stays a string. None for a tree with a cycle or one
// that expands beyond a sane size.
std::optional<Json> json_of_yaml(const YAML::Node& node);

// YAML nodes for a JSON value: strings tagged so that render_yaml writes them back as strings.
YAML::Node yaml_of_json(const Json& value);

}  // namespace orvane
