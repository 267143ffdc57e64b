#include "app/remembered_keys.h"
#include "formats/json_pretty.h"

#include <nlohmann/json.hpp>

#include "platform/keystore.h"

namespace orvane {

namespace {

// The route's object of keys: empty when nothing is stored, none when what is stored is not an object.
std::expected<std::optional<nlohmann::json>, std::string> load_key_map(std::string_view route) {
  auto stored = platform::load_secret(remembered_keys_name(route));
  if (!stored) return std::unexpected(stored.error());
  if (!*stored) return nlohmann::json::object();
  nlohmann::json map = parse_json(**stored).value_or(nlohmann::json());
  if (!map.is_object()) return std::optional<nlohmann::json>();
  return map;
}

}  // namespace

std::string_view remembered_keys_name(std::string_view route) {
  return route == "official" ? "orvane.officialKeys" : "orvane.relayKeys";
}

std::expected<std::optional<std::string>, std::string> load_remembered_key(std::string_view tool_id,
                                                                           std::string_view route) {
  auto map = load_key_map(route);
  if (!map) return std::unexpected(map.error());
  if (!*map) return std::optional<std::string>();
  auto it = (*map)->find(tool_id);
  if (it == (*map)->end() || !it->is_string() || it->get<std::string>().empty()) return std::optional<std::string>();
  return it->get<std::string>();
}

std::expected<void, std::string> remember_key(std::string_view tool_id, std::string_view route,
                                              std::string_view key) {
  auto map = load_key_map(route);
  if (!map) return std::unexpected(map.error());
  if (!*map) return std::unexpected(std::string(kUnreadableKeysText));
  (**map)[std::string(tool_id)] = std::string(key);
  return platform::save_secret(remembered_keys_name(route), (*map)->dump());
}

}  // namespace orvane
