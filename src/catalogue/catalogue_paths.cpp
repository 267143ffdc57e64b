// Where things live: the home directory, the Claude desktop configuration library, each tool's main
// configuration file.
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <utility>

#include "catalogue/catalogue.h"
#include "catalogue/probe.h"

namespace orvane {

std::expected<std::filesystem::path, std::string> home_dir() {
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
  std::array<char, 4096> buffer{};
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir)
    return std::filesystem::path(found->pw_dir);
  return std::unexpected("无法读取当前用户目录");
}

std::expected<std::filesystem::path, std::string> claude_desktop_library_dir() {
  // An empty value counts as missing: it would make every path below relative to the working directory.
  const char* appdata = std::getenv("APPDATA");
  if (!appdata || !*appdata || !is_valid_utf8(appdata)) return std::unexpected("找不到 APPDATA 目录");
  return std::filesystem::path(appdata) / "Claude-3p" / "configLibrary";
}

std::expected<std::filesystem::path, std::string> config_path(std::string_view id) {
  if (id == "claudedesktop") {
    auto library = claude_desktop_library_dir();
    if (!library) return std::unexpected(library.error());
    return *library / "orvane-relay.json";
  }
  auto home = home_dir();
  if (!home) return std::unexpected(home.error());

  static constexpr std::pair<std::string_view, std::string_view> files[] = {
      {"claude", ".claude/settings.json"},
      {"gemini", ".gemini/settings.json"},
      {"qwencode", ".qwen/settings.json"},
      {"codex", ".codex/config.toml"},
      {"codexdesktop", ".codex/config.toml"},
      {"aider", ".aider.conf.yml"},
      {"opencode", ".config/opencode/opencode.json"},
      {"openclaw", ".openclaw/openclaw.json"},
      {"zeroclaw", ".zeroclaw/config.toml"},
      {"picoclaw", ".picoclaw/config.json"},
      {"nanobot", ".nanobot/config.json"},
      {"hermes", ".hermes/config.yaml"},
      {"codebuddy", ".codebuddy/models.json"},
      {"workbuddy", ".codebuddy/models.json"},
  };
  for (const auto& [tool, relative] : files)
    if (tool == id) return *home / std::filesystem::path(relative);
  return std::unexpected("不支持的工具");
}

}  // namespace orvane
