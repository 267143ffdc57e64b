// The keys remembered per route and tool, as the interface keeps them in the platform key store: under
// each route's name one JSON object of tool id → key (the names of ui/src/state/savedKeys.ts).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// "orvane.relayKeys" for the relay, "orvane.officialKeys" for "official".
std::string_view remembered_keys_name(std::string_view route);

// The key remembered for the tool on that route; none when there is none. Fails with the key store's
// text when the store cannot be read.
std::expected<std::optional<std::string>, std::string> load_remembered_key(std::string_view tool_id,
                                                                           std::string_view route);

// What remember_key answers when the stored value is not an object of keys: it is never written over.
inline constexpr std::string_view kUnreadableKeysText = "已记住的密钥无法读取，未覆盖";

// Remembers the key beside the route's other keys; fails with the key store's text, or as above.
std::expected<void, std::string> remember_key(std::string_view tool_id, std::string_view route,
                                              std::string_view key);

}  // namespace orvane
