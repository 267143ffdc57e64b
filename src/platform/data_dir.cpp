#include "platform/data_dir.h"

#include <cstdlib>

#include "catalogue/catalogue.h"

namespace orvane::platform {

std::filesystem::path app_data_dir_for(Flavour flavour, const std::filesystem::path& home,
                                       const std::optional<std::string>& xdg_data_home) {
  if (flavour == Flavour::macos) return home / "Library" / "Application Support" / "orvane";
  // A relative XDG_DATA_HOME is ignored, as other programs of the desktop ignore it.
  if (xdg_data_home && std::filesystem::path(*xdg_data_home).is_absolute())
    return std::filesystem::path(*xdg_data_home) / "orvane";
  return home / ".local" / "share" / "orvane";
}

std::expected<std::filesystem::path, std::string> app_data_dir() {
  auto home = home_dir();
  if (!home) return std::unexpected(home.error());
  const char* xdg = std::getenv("XDG_DATA_HOME");
  return app_data_dir_for(current_flavour(), *home, xdg ? std::optional<std::string>(xdg) : std::nullopt);
}

}  // namespace orvane::platform
