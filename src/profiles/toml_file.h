// Reading a TOML configuration file for in-place editing.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "formats/toml_edit.h"

namespace orvane {

// The document in the file; an empty document when the file is missing, or when it is not text or not
// valid TOML (its content is then backed up first, see back_up_unusable_file).
std::expected<toml_edit::Document, std::string> read_toml_for_edit(const std::filesystem::path& path);

struct TomlSetting {
  std::vector<std::string> path;
  std::variant<std::string, bool, long long> value;
};

// Sets each value in order (an existing key keeps its place; missing tables become inline tables); the
// first failure ends it.
std::expected<void, std::string> set_toml_values(toml_edit::Document& document,
                                                 const std::vector<TomlSetting>& settings);

}  // namespace orvane
