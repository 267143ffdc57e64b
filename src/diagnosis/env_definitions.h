// Where an environment variable is defined: this process's environment, the user's shell start-up
// files, read-only system files and (macOS) launchctl.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "diagnosis/env_assignments.h"
#include "platform/flavour.h"

namespace orvane {

enum class DefinitionSource { file, launchctl, process };

struct EnvDefinition {
  DefinitionSource source = DefinitionSource::process;
  std::filesystem::path file;  // the start-up file as found (a symlink stays a symlink here)
  StartupSyntax syntax = StartupSyntax::shell;
  LineRange lines;
  bool user_can_change = false;  // a user start-up file Orvane may write
};

struct VariableDefinitions {
  std::string name;
  std::vector<EnvDefinition> definitions;  // user files, system files, launchctl, then this process
};

// Where to look: the user's home (empty: no user files) and the root under which the system files
// ("/etc/environment", …) are read; "/" on a real machine.
struct EnvPlaces {
  std::filesystem::path home;
  std::filesystem::path system_root = "/";
  platform::Flavour flavour = platform::Flavour::linux_desktop;
};

// This machine: HOME, "/" and this build's flavour.
EnvPlaces machine_env_places();

// The definitions of each name, in the order of `names`; each file is read once.
std::vector<VariableDefinitions> find_definitions(const std::vector<std::string_view>& names,
                                                  const EnvPlaces& places);

// "~/.zshrc 第 12 行", "/etc/environment 第 3 行", "当前进程环境" or "launchctl（macOS 全局环境）".
std::string place_text(const EnvDefinition& definition, const EnvPlaces& places);

// A path under the home directory written with "~", any other path unchanged.
std::string display_path(const std::filesystem::path& path, const std::filesystem::path& home);

}  // namespace orvane
