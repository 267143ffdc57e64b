// Reading what a tool printed during a verification run: plain lines, the keys it must never show, and the
// reason a failed run failed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// `text` without terminal escape sequences (colours, cursor moves, titles) and carriage-return redraws.
std::string without_terminal_codes(std::string_view text);

// The non-blank lines of `text`, trimmed, each cut to at most 240 bytes at a character boundary.
std::vector<std::string> plain_lines(std::string_view text);

// The values that a configuration file's text gives to settings named like a key, token, secret or
// password: JSON members at any depth (strings, and strings inside arrays), else NAME=VALUE and
// "name: value" lines. Values shorter than 6 bytes are left out.
std::vector<std::string> secrets_in(std::string_view file_text);

// `text` with every given secret, and anything shaped like an API key or a bearer token, masked.
std::string mask_secrets(std::string text, const std::vector<std::string>& secrets);

// Why a run that did not pass failed, from everything it printed (without terminal codes). The vendor's
// own hosts count against the tool only when its configuration points at the relay.
std::string failure_reason(std::string_view output, int exit_status, bool timed_out, bool relay_route);

}  // namespace orvane
