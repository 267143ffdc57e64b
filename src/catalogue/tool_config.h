// What a tool's configuration file says: the route it points at, the model it names, any other setting.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/tool_record.h"

namespace orvane {

enum class Route { relay, official };

// Recognised by plain substrings of the raw text: the relay base URL or its host first, then the hosts of
// the official API bases.
std::optional<Route> recognise_route(std::string_view text);

// The model named at the tool's key path, after the tool's own clean-up; none when the id has no key path,
// the text does not parse, or the value is missing or not a string.
std::optional<std::string> read_model(std::string_view id, const std::string& text);

// The text at a key path of the tool's configuration (in the tool's format); none as for read_model.
std::optional<std::string> read_setting(std::string_view id, const std::vector<std::string_view>& path,
                                        const std::string& text);
// Why the text of a configuration file in this format does not parse: "第 N 行：" and the parser's own
// reason; none when it parses. A file of blanks only counts as no configuration, not a broken one.
// `dialect`: how its tool reads a JSON file.
std::optional<std::string> config_parse_error(ConfigFormat format, const std::string& text,
                                              json_edit::Dialect dialect = json_edit::Dialect::strict);

// The host part of an URL ("https://h:1/p" gives "h").
std::string_view url_host(std::string_view url);

}  // namespace orvane
