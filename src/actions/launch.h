// Starting a tool: apps and editors like a double click, command-line tools and agents in a new
// terminal window through a launch script that clears the overriding variables first.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/terminal_script.h"
#include "catalogue/catalogue.h"

namespace orvane {

// Claude Code's settings file turned into exports: the string members ANTHROPIC_BASE_URL,
// ANTHROPIC_AUTH_TOKEN and the three default-model names of "env", then ANTHROPIC_MODEL from the root
// "model" (else from "env"). Nothing when the file is missing, not JSON or not an object.
std::vector<EnvExport> claude_exports(const std::filesystem::path& settings_file);

// Each of `names` from the NAME=VALUE lines of an environment file (the last line of a name wins).
std::vector<EnvExport> env_file_exports(const std::filesystem::path& env_file,
                                        const std::vector<std::string_view>& names);

// The model that the tool's configuration in `file` names (its record's model key), when it names one.
std::optional<std::string> configured_model(const ToolDescriptor& tool, const std::filesystem::path& file);
// The same for the tool's main configuration file under `home`; none for a file kept elsewhere.
std::optional<std::string> model_in_home(const ToolDescriptor& tool, const std::filesystem::path& home);

// The launch script of a command-line tool or agent; `home` is none when it cannot be determined.
LaunchScript launch_script_for(const ToolDescriptor& tool, const std::optional<std::filesystem::path>& home);

std::expected<void, std::string> launch_tool(std::string_view tool_id);

}  // namespace orvane
