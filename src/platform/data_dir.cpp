/*
 * Chooses the folders where Orvane keeps its data and where settings are read. The *_for functions
 * take the flavour, the home directory and the XDG value as arguments, so their result depends on
 * nothing else. desktop_dir supplies them from home_dir, the named environment variable and the
 * build's flavour. xdg_config_dir always applies the Linux rules, whatever the build.
 */
#include "platform/data_dir.h"

#include <cstdlib>

#include "catalogue/catalogue.h"

namespace orvane::platform {

std::filesystem::path app_data_dir_for(Flavour flavour, const std::filesystem::path& home,
                                       const std::optional<std::string>& xdg_data_home) {
  // macOS ignores XDG variables.
  if (flavour == Flavour::macos) return home / "Library" / "Application Support" / "orvane";
  // A relative XDG_DATA_HOME is ignored, as other programs of the desktop ignore it.
  if (xdg_data_home && std::filesystem::path(*xdg_data_home).is_absolute())
    return std::filesystem::path(*xdg_data_home) / "orvane";
  return home / ".local" / "share" / "orvane";
}

std::filesystem::path app_settings_dir_for(Flavour flavour, const std::filesystem::path& home,
                                           const std::optional<std::string>& xdg_config_home) {
  // Unlike the data folder, this is the settings root with no "orvane" folder: XDG_CONFIG_HOME=/x
  // gives /x, while XDG_DATA_HOME=/x gives /x/orvane.
  if (flavour == Flavour::macos) return home / "Library" / "Application Support";
  if (xdg_config_home && std::filesystem::path(*xdg_config_home).is_absolute()) return *xdg_config_home;
  return home / ".config";
}

namespace {

// `pick` with this build's flavour, the home directory and the environment variable `xdg_name`.
std::expected<std::filesystem::path, std::string> desktop_dir(
    std::filesystem::path (*pick)(Flavour, const std::filesystem::path&, const std::optional<std::string>&),
    const char* xdg_name) {
  auto home = home_dir();
  if (!home) return std::unexpected(home.error());
  // An unset variable becomes nullopt, so the default under home applies.
  const char* xdg = std::getenv(xdg_name);
  return pick(current_flavour(), *home, xdg ? std::optional<std::string>(xdg) : std::nullopt);
}

}  // namespace

std::expected<std::filesystem::path, std::string> app_data_dir() {
  return desktop_dir(app_data_dir_for, "XDG_DATA_HOME");
}

std::expected<std::filesystem::path, std::string> app_settings_dir() {
  return desktop_dir(app_settings_dir_for, "XDG_CONFIG_HOME");
}

std::expected<std::filesystem::path, std::string> xdg_config_dir() {
  // The build's flavour is ignored here, so a macOS build also gets ~/.config or an absolute
  // XDG_CONFIG_HOME.
  return desktop_dir(
      [](Flavour, const std::filesystem::path& home, const std::optional<std::string>& xdg) {
        return app_settings_dir_for(Flavour::linux_desktop, home, xdg);
      },
      "XDG_CONFIG_HOME");
}

}  // namespace orvane::platform
