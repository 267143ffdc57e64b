#include "platform/spawn_posix.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

extern "C" char** environ;  // the same declaration as unistd.h's, where it gives one

namespace orvane::platform {

// This process's environment with the options' variables removed and set, and their folders put first
// on PATH.
std::vector<std::string> child_environment(const RunOptions& options) {
  auto named = [](std::string_view entry, std::string_view name) {
    return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
  };
  auto dropped = [&](std::string_view entry) {
    for (std::string_view name : options.unset_vars)
      if (named(entry, name)) return true;
    for (const auto& [name, value] : options.set_vars)
      if (named(entry, name)) return true;
    return false;
  };
  std::vector<std::string> env;
  std::string path;
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    if (named(entry, "PATH"))
      path = entry.substr(5);
    else if (!dropped(entry))
      env.emplace_back(entry);
  }
  for (const auto& [name, value] : options.set_vars)
    if (name != "PATH") env.push_back(name + "=" + value);
  std::string joined;
  for (const std::string& dir : options.path_prefix) joined += dir + ":";
  if (!path.empty() || !joined.empty()) {
    if (!joined.empty() && path.empty()) joined.pop_back();
    env.push_back("PATH=" + joined + path);
  }
  return env;
}

std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

pid_t spawn_in_group(std::vector<std::string> argv, const RunOptions& options, int in_fd, int out_fd, int err_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  if (in_fd < 0)
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  // A new session has a process group of its own too.
  posix_spawnattr_setflags(&attributes, options.new_session ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  if (!options.working_dir.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.working_dir.c_str());
  std::vector<std::string> env = child_environment(options);
  std::vector<char*> c_argv = c_strings(argv), c_env = c_strings(env);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, c_argv[0], &actions, &attributes, c_argv.data(), c_env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) errno = rc;
  return rc == 0 ? pid : -1;
}

}  // namespace orvane::platform
