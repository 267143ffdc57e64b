#include "platform/terminal.h"

#include <cstdlib>

#include "catalogue/probe.h"
#include "platform/process.h"
#include "platform/terminal_argv.h"

namespace orvane::platform {

static std::string no_terminal_text() {
  std::string names;
  for (std::string_view name : linux_terminals()) {
    if (!names.empty()) names += "、";
    names += name;
  }
  return "找不到可用的终端程序（已查找 " + names + "），请先安装其中之一";
}

// A terminal that cannot open its window (no display, a broken setup) ends within this, with a failure.
constexpr std::chrono::milliseconds kTerminalWatch{1000};

static bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

bool can_open_terminal_window(Flavour flavour) {
  if (flavour == Flavour::macos) return true;
  if (!has_display()) return false;
  for (std::string_view name : linux_terminals())
    if (search_path(name)) return true;
  return false;
}

std::expected<void, std::string> run_in_terminal(const std::filesystem::path& script, Flavour flavour) {
  if (flavour == Flavour::macos) return spawn_detached(macos_terminal_argv(script.string()), kTerminalWatch);
  for (std::string_view name : linux_terminals()) {
    if (search_path(name)) return spawn_detached(linux_terminal_argv(name, script.string()), kTerminalWatch);
  }
  return std::unexpected(no_terminal_text());
}

}  // namespace orvane::platform
