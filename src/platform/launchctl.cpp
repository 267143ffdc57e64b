#include "platform/launchctl.h"

#include "catalogue/probe.h"

namespace orvane::platform {

std::vector<std::string> launchctl_getenv_argv(std::string_view name) {
  return {"launchctl", "getenv", std::string(name)};
}

std::optional<std::string> launchctl_getenv(std::string_view name, Flavour flavour) {
  if (flavour != Flavour::macos) return std::nullopt;
  auto run = run_with_time_limit(launchctl_getenv_argv(name), 2);
  if (!run || run->exit_status != 0) return std::nullopt;
  std::string value = run->out.substr(0, run->out.find('\n'));
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace orvane::platform
