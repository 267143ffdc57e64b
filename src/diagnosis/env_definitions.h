// Where an environment variable is defined: this process's environment, the user's shell start-up
// files (and the files they source), read-only system files and (macOS) launchctl.
#pragma once

#include <filesystem>
#include <functional>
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
  std::string function;          // set inside this function's body: only when it is called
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

struct StartupFile {
  std::filesystem::path path;
  StartupSyntax syntax = StartupSyntax::shell;
  bool system = false;
  std::vector<std::string> shells;  // the shells that read it, whose syntax check it must pass
};

// Reads every start-up file in turn (raw bytes: one odd byte hides nothing) and hands it over with what
// it sets of `names`: the user's files first, then the files they source under the home folder (each
// once, however they loop) and those of a ZDOTDIR set in ~/.zshenv, then the system files.
void for_each_startup_file(const EnvPlaces& places, const std::vector<std::string_view>& names,
                           const std::function<void(const StartupFile&, std::string_view, const StartupScan&)>& each);

// The definitions of each name, in the order of `names`; each file is read once.
std::vector<VariableDefinitions> find_definitions(const std::vector<std::string_view>& names,
                                                  const EnvPlaces& places);

// "~/.zshrc 第 12 行", "/etc/environment 第 3 行", "当前进程环境" or "launchctl（macOS 全局环境）".
std::string place_text(const EnvDefinition& definition, const EnvPlaces& places);

// A path under the home directory written with "~", any other path unchanged.
std::string display_path(const std::filesystem::path& path, const std::filesystem::path& home);

}  // namespace orvane
