#include "support/doctor_place.h"

#include "actions/override_vars.h"

namespace orvane::test {

DoctorPlace::DoctorPlace() {
  for (std::string_view name : all_override_vars()) set(std::string(name), std::nullopt);
  set("ZDOTDIR", std::nullopt);
  set("XDG_DATA_HOME", std::nullopt);  // Orvane's own data (the history) goes under the fake HOME too
  set("XDG_CONFIG_HOME", std::nullopt);
  set("SHELL", "/bin/bash");  // the login shell a repair asks reads the fake HOME's start-up files
}

void DoctorPlace::set(const std::string& name, const std::optional<std::string>& value) {
  vars.push_back(std::make_unique<ScopedEnv>(name, value));
}

fs::path DoctorPlace::write(const fs::path& relative, const std::string& text) const {
  write_file(home.path() / relative, text);
  return home.path() / relative;
}

void DoctorPlace::node_prints(const std::string& version) const {
  write_fake_executable(bin.path(), "node", "echo '" + version + "'\n");
}

}  // namespace orvane::test
