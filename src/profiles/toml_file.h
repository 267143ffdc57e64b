// Reading a TOML configuration file for in-place editing.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "formats/toml_edit.h"

namespace orvane {

// The document in `bytes`, the content of the file at `path`; an empty document when the file is missing
// or empty. A file that is not valid TOML is "配置文件有误" with the parser's line, unless the user chose to
// replace it (an empty document then).
std::expected<toml_edit::Document, std::string> read_toml_for_edit(const std::filesystem::path& path,
                                                                   std::string_view bytes,
                                                                   bool replace_unreadable = false);

struct TomlSetting {
  std::vector<std::string> path;
  std::variant<std::string, bool, long long> value;
};

// Sets each value in order (an existing key keeps its place; missing tables become inline tables); the
// first failure ends it.
std::expected<void, std::string> set_toml_values(toml_edit::Document& document,
                                                 const std::vector<TomlSetting>& settings);

}  // namespace orvane
