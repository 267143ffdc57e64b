// Variables set for every app of the session with `launchctl setenv` (macOS).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/flavour.h"

namespace orvane::platform {

std::vector<std::string> launchctl_getenv_argv(std::string_view name);

// What `launchctl getenv NAME` prints on macOS (2 seconds at most); none when it prints nothing, and
// always none on Linux, which has no such store.
std::optional<std::string> launchctl_getenv(std::string_view name, Flavour flavour);

}  // namespace orvane::platform
