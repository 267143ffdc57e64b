#include "diagnosis/env_definitions.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "catalogue/catalogue.h"
#include "catalogue/probe.h"
#include "platform/launchctl.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

struct StartupFile {
  fs::path path;
  StartupSyntax syntax;
  bool system;
};

// The files of `dir` whose names end in `suffix`, sorted as the shells and systemd read them.
std::vector<fs::path> files_in(const fs::path& dir, std::string_view suffix) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().filename().string().ends_with(suffix)) files.push_back(it->path());
  std::ranges::sort(files);
  return files;
}

std::vector<StartupFile> startup_files(const EnvPlaces& places) {
  using enum StartupSyntax;
  std::vector<StartupFile> files;
  auto add = [&](const fs::path& path, StartupSyntax syntax, bool system) {
    if (std::ranges::find(files, path, &StartupFile::path) == files.end())
      files.push_back({path, syntax, system});
  };
  if (!places.home.empty()) {
    const fs::path& home = places.home;
    for (const char* name : {".bashrc", ".bash_profile", ".bash_login", ".profile"})
      add(home / name, shell, false);
    std::vector<fs::path> zsh_dirs;
    if (const char* zdotdir = std::getenv("ZDOTDIR"); zdotdir && *zdotdir) zsh_dirs.emplace_back(zdotdir);
    zsh_dirs.push_back(home);
    for (const fs::path& dir : zsh_dirs)
      for (const char* name : {".zshenv", ".zprofile", ".zshrc", ".zlogin"}) add(dir / name, shell, false);
    add(home / ".config/fish/config.fish", fish, false);
    for (const fs::path& file : files_in(home / ".config/fish/conf.d", ".fish")) add(file, fish, false);
    for (const fs::path& file : files_in(home / ".config/environment.d", ".conf")) add(file, env_file, false);
    add(home / ".pam_environment", pam, false);
  }
  const fs::path etc = places.system_root / "etc";
  add(etc / "environment", shell, true);
  add(etc / "profile", shell, true);
  for (const fs::path& file : files_in(etc / "profile.d", ".sh")) add(file, shell, true);
  add(etc / "bash.bashrc", shell, true);
  add(etc / "zsh/zshenv", shell, true);
  add(etc / "zshenv", shell, true);
  return files;
}

bool writable(const fs::path& path) {
  return access(path.c_str(), W_OK) == 0;
}

}  // namespace

EnvPlaces machine_env_places() {
  EnvPlaces places;
  if (auto home = home_dir()) places.home = *home;
  places.flavour = platform::current_flavour();
  return places;
}

std::vector<VariableDefinitions> find_definitions(const std::vector<std::string_view>& names,
                                                  const EnvPlaces& places) {
  struct Loaded {
    StartupFile file;
    std::string text;
  };
  std::vector<Loaded> loaded;
  for (StartupFile& file : startup_files(places))
    if (auto text = read_text_file(file.path)) loaded.push_back({std::move(file), std::move(*text)});

  std::vector<VariableDefinitions> out;
  for (std::string_view name : names) {
    VariableDefinitions found{std::string(name), {}};
    for (const Loaded& l : loaded)
      for (LineRange lines : assignments_of(l.text, name, l.file.syntax))
        found.definitions.push_back({DefinitionSource::file, l.file.path, l.file.syntax, lines,
                                     !l.file.system && writable(l.file.path)});
    if (platform::launchctl_getenv(name, places.flavour))
      found.definitions.push_back({DefinitionSource::launchctl, {}, StartupSyntax::shell, {}, false});
    const char* value = std::getenv(found.name.c_str());
    if (value && is_valid_utf8(value))
      found.definitions.push_back({DefinitionSource::process, {}, StartupSyntax::shell, {}, false});
    out.push_back(std::move(found));
  }
  return out;
}

std::string display_path(const fs::path& path, const fs::path& home) {
  if (!home.empty()) {
    auto rel = path.lexically_relative(home);
    if (!rel.empty() && *rel.begin() != "..") return lossy_utf8("~/" + rel.string());
  }
  return lossy_utf8(path.string());
}

std::string place_text(const EnvDefinition& definition, const EnvPlaces& places) {
  switch (definition.source) {
    case DefinitionSource::process:
      return "当前进程环境";
    case DefinitionSource::launchctl:
      return "launchctl（macOS 全局环境）";
    case DefinitionSource::file:
      break;
  }
  return display_path(definition.file, places.home) + " 第 " + std::to_string(definition.lines.first) + " 行";
}

}  // namespace orvane
