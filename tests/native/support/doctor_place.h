// A fake HOME and PATH in which none of the overriding variables (nor ZDOTDIR, XDG_DATA_HOME or
// XDG_CONFIG_HOME) is set and bash is the login shell, for tests of diagnosis and repair.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace orvane::test {

struct DoctorPlace : FakeHome {
  std::vector<std::unique_ptr<ScopedEnv>> vars;

  DoctorPlace();
  void set(const std::string& name, const std::optional<std::string>& value);
  // Writes `text` to the file under the fake HOME and answers its full path.
  fs::path write(const fs::path& relative, const std::string& text) const;
  // A fake node on PATH answering "-v" with `version`.
  void node_prints(const std::string& version) const;
};

}  // namespace orvane::test
