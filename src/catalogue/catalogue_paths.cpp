// Where things live: the home directory, the Claude desktop configuration library, each tool's main
// configuration file.
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "catalogue/catalogue.h"
#include "catalogue/probe.h"
#include "catalogue/tool_records.h"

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
  // An empty or relative value counts as missing: every path below would be relative to the working
  // directory, and the key would land wherever Orvane was started.
  const char* appdata = std::getenv("APPDATA");
  if (!appdata || *appdata != '/' || !is_valid_utf8(appdata)) return std::unexpected("找不到 APPDATA 目录");
  return std::filesystem::path(appdata) / "Claude-3p" / "configLibrary";
}

std::expected<std::filesystem::path, std::string> config_path(std::string_view id) {
  const ToolRecord* record = find_record(id);
  if (record && record->config && record->config->base != FileAt::Base::home) return file_path(*record->config);
  // The home folder is looked up before the id: without one, every id fails the same way.
  auto home = home_dir();
  if (!home) return std::unexpected(home.error());
  if (!record || !record->config) return std::unexpected("不支持的工具");
  return file_under(*home, *record->config);
}

}  // namespace orvane
