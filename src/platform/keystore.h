// The platform's protected store for the keys the page remembers (Secret Service on Linux, the
// Keychain on macOS). Values never go anywhere else: no plain-file fallback, no logging.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

// The stored value, or none when nothing is stored under `name`. A keyring that stays locked (its
// unlock prompt was dismissed or could not be shown) is a failure, never "nothing stored".
std::expected<std::optional<std::string>, std::string> load_secret(std::string_view name);

// Stores `value` under `name`, replacing what was there.
std::expected<void, std::string> save_secret(std::string_view name, std::string_view value);

// Why the store refuses a name or value it could not keep exactly (an empty name, a NUL byte, which the
// stores' C interfaces would cut the text at); none when both are fine. Both flavours check this first.
std::optional<std::string> secret_input_refusal(std::string_view name, std::string_view value = {});

}  // namespace orvane::platform
