/*
 * Finds where environment variables are set: the user's shell start-up files, the files those
 * source under the home folder, system files under a root, then launchctl and this process's
 * environment. for_each_startup_file builds the list from user_files and system_files, reads each
 * distinct file once, and hands its bytes and scan to a callback; find_definitions collects its
 * results from that callback. path_under_home turns a sourced path or a ZDOTDIR value into a path
 * under home, so the walk only ever follows files inside home. place_text and display_path turn a
 * definition into the location text shown to the user.
 */
#include "diagnosis/env_definitions.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>
#include <set>

#include "catalogue/catalogue.h"
#include "catalogue/probe.h"
#include "platform/launchctl.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

// Caps how many distinct paths the walk records in `seen`, unreadable ones included, so a sourcing
// chain or a crowded home stops after 64 entries.
constexpr size_t kMostFilesFollowed = 64;

// The files of `dir` whose names end in `suffix`, sorted as the shells and systemd read them.
std::vector<fs::path> files_in(const fs::path& dir, std::string_view suffix) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A missing or unreadable folder sets `ec` and ends the loop, giving an empty or partial list
  // instead of an error.
  for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().filename().string().ends_with(suffix)) files.push_back(it->path());
  // Within one folder this orders by file name, e.g. "10-a.conf" before "20-b.conf", which fixes
  // the order the files are scanned in.
  std::ranges::sort(files);
  return files;
}

std::string config_home(const fs::path& home) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME counts only when it is absolute; an empty or relative value such as "cfg"
  // falls back to "/home/u/.config".
  return xdg && *xdg == '/' ? std::string(xdg) : (home / ".config").string();
}

// A path written in a start-up file ("~/.secrets", "$HOME/.config/zsh", "${XDG_CONFIG_HOME:-$HOME/.config}/zsh",
// ".secrets" from the home folder) as a path under `home`; none when it names anything else or depends
// on what only the shell knows.
std::optional<fs::path> path_under_home(std::string text, const fs::path& home) {
  // Replaces every occurrence of `from`, searching again from the start of the text after each
  // one.
  auto replace = [&](std::string_view from, const std::string& to) {
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  };
  const std::string xdg = config_home(home);
  // The long default form goes first, because it would stop matching once "$HOME" or
  // "$XDG_CONFIG_HOME" inside it had been replaced.
  replace("${XDG_CONFIG_HOME:-$HOME/.config}", xdg);
  replace("${XDG_CONFIG_HOME}", xdg);
  replace("$XDG_CONFIG_HOME", xdg);
  replace("${HOME}", home.string());
  replace("$HOME", home.string());
  if (text.starts_with("~/")) text = home.string() + text.substr(1);
  // Anything still holding a variable, a command substitution, a glob or "~user" depends on the
  // running shell, so no path is returned.
  if (text.empty() || text.find_first_of("$`*?[~") != std::string::npos) return std::nullopt;
  // Relative text is taken from the home folder: ".secrets" gives "/home/u/.secrets".
  fs::path path = fs::path(text).is_absolute() ? fs::path(text) : home / text;
  path = path.lexically_normal();
  fs::path rel = path.lexically_relative(home);
  // After normalising, a path that climbs out of home ("../etc/x" becomes "/home/etc/x", rel
  // "../etc/x") or one on another root (empty rel) is refused.
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  return path;
}

// The user's candidate files in a fixed order, none checked for existence; entries with no shells
// (fish_variables, environment.d, .pam_environment) are given no syntax check when edited.
std::vector<StartupFile> user_files(const fs::path& home) {
  using enum StartupSyntax;
  std::vector<StartupFile> files;
  for (const char* name : {".bashrc", ".bash_profile", ".bash_login"}) files.push_back({home / name, shell, false, {"bash"}});
  files.push_back({home / ".profile", shell, false, {"bash", "sh"}});
  std::vector<fs::path> zsh_dirs;
  // A set, non-empty ZDOTDIR puts its zsh files ahead of those in home; both sets are listed
  // because either may exist.
  if (const char* zdotdir = std::getenv("ZDOTDIR"); zdotdir && *zdotdir) zsh_dirs.emplace_back(zdotdir);
  zsh_dirs.push_back(home);
  for (const fs::path& dir : zsh_dirs)
    for (const char* name : {".zshenv", ".zprofile", ".zshrc", ".zlogin"}) files.push_back({dir / name, shell, false, {"zsh"}});
  const fs::path fish_dir = fs::path(config_home(home)) / "fish";
  files.push_back({fish_dir / "config.fish", fish, false, {"fish"}});
  for (const fs::path& file : files_in(fish_dir / "conf.d", ".fish")) files.push_back({file, fish, false, {"fish"}});
  files.push_back({fish_dir / "fish_variables", fish_variables, false, {}});
  for (const fs::path& file : files_in(home / ".config/environment.d", ".conf")) files.push_back({file, env_file, false, {}});
  files.push_back({home / ".pam_environment", pam, false, {}});
  return files;
}

// All marked system, so they are reported but never offered for change, and sit after the user
// section, so they never reach other files.
std::vector<StartupFile> system_files(const fs::path& root) {
  using enum StartupSyntax;
  const fs::path etc = root / "etc";
  std::vector<StartupFile> files{{etc / "environment", shell, true, {}}, {etc / "profile", shell, true, {}}};
  for (const fs::path& file : files_in(etc / "profile.d", ".sh")) files.push_back({file, shell, true, {}});
  for (const char* name : {"bash.bashrc", "zsh/zshenv", "zshenv"}) files.push_back({etc / name, shell, true, {}});
  return files;
}

bool writable(const fs::path& path) {
  // access() checks against the real user id; a missing file also counts as not writable.
  return access(path.c_str(), W_OK) == 0;
}

}  // namespace

EnvPlaces machine_env_places() {
  EnvPlaces places;
  // home stays empty when home_dir() gives none, and the walk then skips every user file.
  if (auto home = home_dir()) places.home = *home;
  places.flavour = platform::current_flavour();
  return places;
}

void for_each_startup_file(const EnvPlaces& places, const std::vector<std::string_view>& names,
                           const std::function<void(const StartupFile&, std::string_view, const StartupScan&)>& each) {
  // The queue holds user files first and system files after; `user_left` counts the user files
  // still at its front and marks where reached files are inserted.
  std::deque<StartupFile> queue;
  if (!places.home.empty())
    for (StartupFile& file : user_files(places.home)) queue.push_back(std::move(file));
  const size_t user_count = queue.size();
  for (StartupFile& file : system_files(places.system_root)) queue.push_back(std::move(file));

  std::vector<std::string_view> with_zdotdir = names;
  with_zdotdir.push_back("ZDOTDIR");
  std::set<fs::path> seen;
  size_t user_left = user_count;
  // Stops when the queue runs out or 64 distinct paths have been seen.
  while (!queue.empty() && seen.size() < kMostFilesFollowed) {
    StartupFile file = std::move(queue.front());
    queue.pop_front();
    const bool user = user_left > 0;
    if (user) --user_left;
    std::error_code ec;
    // Symlinks and "a/../b" spellings share one key, so a file reached twice, or a loop of
    // sources, is scanned once; if canonicalising fails, the raw path is the key.
    fs::path key = fs::weakly_canonical(file.path, ec);
    if (!seen.insert(ec ? file.path : key).second) continue;
    auto read = read_regular_file(file.path);
    // A file that read_regular_file cannot supply is skipped, but it stays in `seen`.
    if (!read || !*read) continue;
    const std::string bytes = std::move((*read)->bytes);
    // Only the user's own .zshenv is also scanned for ZDOTDIR, since a ZDOTDIR set there changes
    // which zsh files follow.
    const bool zshenv = file.path.filename() == ".zshenv" && !file.system;
    StartupScan scan = scan_startup_text(bytes, file.syntax, zshenv ? with_zdotdir : names);

    // Files reached from this one are read right after the user's own, before the system files.
    std::vector<StartupFile> reached;
    // Only user files follow their sources and ZDOTDIR; system files are scanned but reach
    // nothing.
    if (user && !places.home.empty()) {
      for (const std::string& sourced : scan.sourced)
        if (auto path = path_under_home(sourced, places.home)) reached.push_back({*path, file.syntax, false, file.shells});
      for (const Assignment& a : scan.assignments) {
        // A ZDOTDIR set inside a function body is ignored, because the function may never run.
        if (a.name != "ZDOTDIR" || !a.function.empty()) continue;
        if (auto dir = path_under_home(a.value, places.home))
          for (const char* name : {".zshenv", ".zprofile", ".zshrc", ".zlogin"})
            reached.push_back({*dir / name, StartupSyntax::shell, false, {"zsh"}});
      }
      // ZDOTDIR is only there to steer the walk; unless the caller asked for it, its assignments
      // are dropped before `each` sees the scan.
      std::erase_if(scan.assignments, [&](const Assignment& a) {
        return a.name == "ZDOTDIR" && std::ranges::find(names, "ZDOTDIR") == names.end();
      });
    }
    each(file, bytes, scan);
    // Reached files go after the remaining user files and before the system files, and count as
    // user files so they can reach further: after .bashrc sources ~/.aliases, [.profile,
    // /etc/environment] with user_left 1 becomes [.profile, ~/.aliases, /etc/environment] with
    // user_left 2.
    queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(user_left), reached.begin(), reached.end());
    user_left += reached.size();
  }
}

std::vector<VariableDefinitions> find_definitions(const std::vector<std::string_view>& names,
                                                  const EnvPlaces& places) {
  std::vector<VariableDefinitions> out;
  // One entry per name, in input order; a name listed twice gets its file definitions only on its
  // first entry, since the lookup finds the first match.
  for (std::string_view name : names) out.push_back({std::string(name), {}});
  for_each_startup_file(places, names, [&](const StartupFile& file, std::string_view, const StartupScan& scan) {
    // Only a user file this process can write is marked changeable; a system file never is.
    const bool can_change = !file.system && writable(file.path);
    for (const Assignment& a : scan.assignments) {
      auto it = std::ranges::find(out, a.name, &VariableDefinitions::name);
      if (it != out.end())
        it->definitions.push_back({DefinitionSource::file, file.path, file.syntax, a.lines, can_change, a.function});
    }
  });
  for (VariableDefinitions& found : out) {
    // launchctl comes after the files and the process environment comes last; a process value that
    // is not valid UTF-8 is not counted.
    if (platform::launchctl_getenv(found.name, places.flavour))
      found.definitions.push_back({DefinitionSource::launchctl, {}, StartupSyntax::shell, {}, false, {}});
    const char* value = std::getenv(found.name.c_str());
    if (value && is_valid_utf8(value))
      found.definitions.push_back({DefinitionSource::process, {}, StartupSyntax::shell, {}, false, {}});
  }
  return out;
}

std::string display_path(const fs::path& path, const fs::path& home) {
  if (!home.empty()) {
    auto rel = path.lexically_relative(home);
    // A path equal to home shows as "~/."; a path outside home or on another root is shown whole.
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
  // Reached only for file definitions; the line given is the first line of the assignment's range.
  return display_path(definition.file, places.home) + " 第 " + std::to_string(definition.lines.first) + " 行";
}

}  // namespace orvane
