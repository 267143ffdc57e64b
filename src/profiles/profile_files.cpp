// The files each writer may change, recorded in the change history before it runs.
#include "catalogue/catalogue.h"
#include "profiles/apply_profile.h"

namespace orvane {

std::expected<std::vector<fs::path>, std::string> profile_files(std::string_view tool_id) {
  if (tool_id == "claudedesktop") {
    auto library = claude_desktop_library_dir();
    if (!library) return std::unexpected(library.error());
    return std::vector<fs::path>{*library / "orvane-relay.json", *library / "_meta.json"};
  }
  static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> files = {
      {"claude", {".claude/settings.json", ".claude.json"}},
      {"codex", {".codex/auth.json", ".codex/config.toml"}},
      {"codexdesktop", {".codex/auth.json", ".codex/config.toml"}},
      {"gemini", {".gemini/.env", ".gemini/settings.json"}},
      {"qwencode", {".qwen/.env", ".qwen/settings.json"}},
      {"aider", {".aider.conf.yml"}},
      {"openclaw", {".openclaw/openclaw.json"}},
      {"zeroclaw", {".zeroclaw/config.toml"}},
      {"picoclaw", {".picoclaw/config.json"}},
      {"nanobot", {".nanobot/config.json"}},
      // Hermes Agent writes its own files when told "config set": settings in config.yaml, keys in .env.
      {"hermes", {".hermes/config.yaml", ".hermes/.env"}},
      {"opencode", {".config/opencode/opencode.json"}},
      {"codebuddy", {".codebuddy/models.json"}},
      {"workbuddy", {".codebuddy/models.json"}},
  };
  auto home = home_dir();
  if (!home) return std::unexpected(home.error());
  for (const auto& [tool, relative] : files) {
    if (tool != tool_id) continue;
    std::vector<fs::path> paths;
    for (std::string_view file : relative) paths.push_back(*home / file);
    return paths;
  }
  return std::unexpected(std::string("不支持的工具"));
}

}  // namespace orvane
