/*
 * Points HOME at a scratch folder, with APPDATA inside it, the data home in a second scratch
 * folder and XDG_CONFIG_HOME unset. It then runs apply_tool_profile there and reads the results
 * back. apply turns the result into "ok" or the error text, so tests can compare exact messages.
 */
#include "support/profile_home.h"

#include "app/settings.h"
#include "profiles/apply_profile.h"

namespace orvane::test {

ProfileHome::ProfileHome()
    : home_("HOME", dir_.path().string()),
      appdata_("APPDATA", (dir_.path() / "AppData").string()),
      data_home_("XDG_DATA_HOME", data_.path().string()),
      config_home_("XDG_CONFIG_HOME", std::nullopt) {}

std::string ProfileHome::apply(const std::string& tool_id, const std::string& key, const std::string& model,
                               const std::optional<std::string>& route) const {
  auto result = apply_tool_profile(tool_id, key, model, route);
  return result ? "ok" : result.error();
}

void ProfileHome::write(const std::string& relative, const std::string& text) const {
  write_file(dir_.path() / relative, text);
}

std::string ProfileHome::read(const std::string& relative) const {
  return read_file(dir_.path() / relative).value_or("<missing>");
}

std::string relay_url() { return settings::relay_base_url; }

std::string relay_root() {
  std::string url = relay_url();
  // Drops the last three characters of the relay URL.
  return url.substr(0, url.size() - 3);
}

}  // namespace orvane::test
