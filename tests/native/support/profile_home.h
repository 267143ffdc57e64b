// A temporary home directory (HOME and APPDATA point into it) for tests of the profile writers. Orvane's
// own data (XDG_DATA_HOME) lives in a folder beside it, so the home holds only what the writers wrote.
// XDG_CONFIG_HOME is unset.
#pragma once

#include <optional>
#include <string>

#include "support/fixtures.h"

namespace orvane::test {

class ProfileHome {
 public:
  ProfileHome();
  const fs::path& path() const { return dir_.path(); }
  fs::path operator/(const std::string& relative) const { return dir_.path() / relative; }

  // Runs apply_tool_profile; "ok" on success, otherwise the failure text.
  std::string apply(const std::string& tool_id, const std::string& key, const std::string& model,
                    const std::optional<std::string>& route = "relay") const;
  void write(const std::string& relative, const std::string& text) const;
  // The file's content; "<missing>" when it cannot be read.
  std::string read(const std::string& relative) const;
  // The folder of the change history.
  fs::path history_dir() const {
    return data_.path() / "orvane" / "history";
  }

 private:
  TempDir dir_;
  TempDir data_;
  ScopedEnv home_;
  ScopedEnv appdata_;
  ScopedEnv data_home_;
  ScopedEnv config_home_;  // tools that follow it find their files under ~/.config
};

// The relay base URL this build writes, and its root without "/v1".
std::string relay_url();
std::string relay_root();

}  // namespace orvane::test
