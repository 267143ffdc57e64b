// What a command is: a name, its arguments in decoding order, where it runs, and its handler.
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvane {

// Command answers keep the member order their records define (ToolStatus, EnvStatus, ...).
using Value = nlohmann::ordered_json;
using CommandResult = std::expected<Value, std::string>;

enum class ArgType { text, optional_text, optional_flag, object };
enum class Runs { now, pool };

struct ArgSpec {
  std::string_view key;
  ArgType type;
};

// Decoded arguments, by key. Only keys the command declares are present.
struct Args {
  std::map<std::string, std::optional<std::string>, std::less<>> values;
  std::map<std::string, bool, std::less<>> flags;  // `optional_flag` arguments; null or absent is false
  std::map<std::string, nlohmann::json, std::less<>> objects;  // `object` arguments

  const std::string& text(std::string_view key) const;                // a declared `text` argument
  std::optional<std::string> optional_text(std::string_view key) const;  // a declared `optional_text`
  bool flag(std::string_view key) const;                                 // a declared `optional_flag`
  const nlohmann::json& object(std::string_view key) const;              // a declared `object`
};

using Handler = CommandResult (*)(const Args&);

struct Command {
  std::string_view name;
  std::vector<ArgSpec> args;  // decoded in this order; the first bad one ends the request
  Runs runs;
  Handler handler;
  // Pool commands only: what a failing worker answers. A prefix gives prefix + the failure's text;
  // an empty prefix gives an empty array.
  std::string_view worker_failure_prefix = {};
};

// Handlers whose success carries no value answer `true`.
inline CommandResult answer_true(const std::expected<void, std::string>& r) {
  if (!r) return std::unexpected(r.error());
  return Value(true);
}

}  // namespace orvane
