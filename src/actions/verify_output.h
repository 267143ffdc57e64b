// Reading what a tool printed during a verification run: plain lines, the keys it must never show, and the
// reason a failed run failed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/tool_config.h"

namespace orvane {

// `text` without terminal escape sequences (colours, cursor moves, titles) and carriage-return redraws.
std::string without_terminal_codes(std::string_view text);

// The non-blank lines of `text`, trimmed, each cut to at most 240 bytes at a character boundary.
std::vector<std::string> plain_lines(std::string_view text);

// The values that a configuration file's text gives to settings named like a key, token, secret or
// password: JSON members or TOML keys at any depth (strings, and strings inside arrays), else NAME=VALUE
// and "name: value" lines. Values shorter than 6 bytes are left out.
std::vector<std::string> secrets_in(std::string_view file_text);

// Whether what a run printed so far (without terminal codes) already names a failure that no retry of the
// tool can mend: the relay answered about the key (401, 403), the rate or quota (429), itself (5xx) or
// the model (404 and model-not-found messages), or it refused or dropped the connection. The run ends
// there.
bool names_failure(std::string_view output);

// Whether the tool asks for a sign-in or a key of its own (its vendor's login, an API key it did not find).
bool asks_for_sign_in(std::string_view output);

struct Failure {
  std::string reason;                         // in Chinese
  std::optional<std::string> server_message = {};  // the relay's (or official endpoint's) own words, when printed
};

// Why a run that did not pass failed, from everything it printed (without terminal codes): the first line
// that names a failure, else what the whole output and the run's end say. The vendor's own hosts count
// against the tool only when its configuration points at the relay; a configuration that points nowhere
// known is taken as the relay's.
Failure explain_failure(std::string_view output, int exit_status, bool timed_out, std::optional<Route> route);

}  // namespace orvane
