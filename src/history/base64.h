// Base64 (standard alphabet, padded): history entries keep file bytes, which need not be UTF-8, inside
// JSON text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

std::string base64_encode(std::string_view bytes);
// None when `text` is not padded base64 of the standard alphabet.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace orvane
