// SHA-256 of a byte string, as 64 lower-case hex digits. History entries keep it for the bytes Orvane
// wrote, so a later edit of the file is noticed before a restore overwrites it.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

std::string sha256_hex(std::string_view bytes);

}  // namespace orvane
