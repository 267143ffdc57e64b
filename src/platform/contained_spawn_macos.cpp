// macOS has no child subreaper: the program runs in a process group of its own, and that group is what
// ends with the run. A daemon that leaves the group is out of reach here.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include "platform/contained_spawn.h"

namespace orvane::platform {

pid_t spawn_contained(const ContainedSpawn& spawn) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, spawn.out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, spawn.err_fd, 2);
  if (spawn.working_dir) posix_spawn_file_actions_addchdir_np(&actions, spawn.working_dir);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, spawn.program, &actions, &attributes, spawn.argv, spawn.envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return rc == 0 ? pid : -1;
}

void end_contained(pid_t pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
}

}  // namespace orvane::platform
