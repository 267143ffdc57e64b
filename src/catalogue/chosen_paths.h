// Executables the user chose for command-line tools that Orvane cannot find on its own (a custom prefix, a
// container wrapper, a renamed binary). They are kept per tool id in Orvane's own settings file,
// settings.json in its data folder (folder 0700, file 0600), and win over every other place detection
// looks.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/tool_record.h"

namespace orvane {

// The path chosen for the tool, when there is one (whether or not it still exists).
std::optional<std::string> chosen_tool_path(std::string_view tool_id);

// Remembers `path` for the tool after checking it: an absolute path to an executable file that answers
// the tool's version probe. Fails with a Chinese sentence naming what is wrong; nothing is stored then.
std::expected<void, std::string> choose_tool_path(const ToolRecord& tool, const std::string& path);

// Forgets the tool's path; detection looks in its usual places again. Forgetting a path that was never
// set succeeds.
std::expected<void, std::string> forget_tool_path(std::string_view tool_id);

}  // namespace orvane
