// Where Orvane keeps its own data (the user's data directory of this desktop, plus "orvane"), and where
// desktop applications keep their settings.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/flavour.h"

namespace orvane::platform {

// Linux: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share. macOS: ~/Library/Application
// Support. Followed by "orvane".
std::filesystem::path app_data_dir_for(Flavour flavour, const std::filesystem::path& home,
                                       const std::optional<std::string>& xdg_data_home);

// app_data_dir_for this build's flavour, the home directory and the environment; fails with the home
// lookup's text.
std::expected<std::filesystem::path, std::string> app_data_dir();

// The folder where desktop applications keep their users' settings. Linux: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config. macOS: ~/Library/Application Support.
std::filesystem::path app_settings_dir_for(Flavour flavour, const std::filesystem::path& home,
                                           const std::optional<std::string>& xdg_config_home);
std::expected<std::filesystem::path, std::string> app_settings_dir();

// The XDG configuration folder that command-line tools follow on every system: $XDG_CONFIG_HOME when it is
// an absolute path, else ~/.config.
std::expected<std::filesystem::path, std::string> xdg_config_dir();

}  // namespace orvane::platform
