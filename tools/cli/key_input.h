// Where `use` gets a key: standard input, a named environment variable, the key store, or a prompt that
// does not echo. Never from the command line.
#pragma once

#include <expected>
#include <string>

#include "subcommand.h"

namespace orvane::cli {

struct KeyFailure {
  int exit_code;
  std::string text;
};

struct ObtainedKey {
  std::string key;
  bool remembered = false;  // it came from the key store
};

// --key-stdin (a terminal on stdin gets the prompt instead, so the key is not echoed), --key-env NAME,
// else the key remembered for the tool and route, else the prompt when stdin is a terminal. The texts
// never hold the key, nor the variable's name (which may be a key given by mistake).
std::expected<ObtainedKey, KeyFailure> obtain_key(const Invocation& call, std::string_view tool_id,
                                                  std::string_view tool_name, std::string_view route);

// Remembers a key that did not come from the key store. The first time the store is unavailable in this
// run, says once on stderr that keys are not remembered.
void remember_obtained_key(const ObtainedKey& key, std::string_view tool_id, std::string_view route);

}  // namespace orvane::cli
