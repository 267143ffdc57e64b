// Detached programs: started without a shell, with stdin, stdout and stderr on /dev/null, in a session
// of their own. A short-lived middle process is reaped at once and the program is re-parented to init,
// so no zombie is left behind. An exec failure comes back through a close-on-exec pipe; so does a failure
// status of a program that ended while the middle process watched it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "catalogue/probe.h"
#include "platform/process.h"

extern "C" char** environ;  // the same declaration as unistd.h's, where it gives one

namespace orvane::platform {

std::string os_error_text(int error_number) {
  return std::system_category().message(error_number) + " (os error " + std::to_string(error_number) + ")";
}

std::string os_reason(int error_number) {
  const char* text = "系统错误";
  switch (error_number) {
    case ENOENT: text = "文件或文件夹不存在"; break;
    case EACCES:
    case EPERM: text = "没有权限"; break;
    case ENOTDIR: text = "路径中有一段不是文件夹"; break;
    case EISDIR: text = "这里是一个文件夹"; break;
    case ENOSPC: text = "磁盘空间不足"; break;
    case EDQUOT: text = "超出磁盘配额"; break;
    case EROFS: text = "文件系统是只读的"; break;
    case ELOOP: text = "符号链接层数太多或成环"; break;
    case EEXIST: text = "已经存在"; break;
    case ENAMETOOLONG: text = "路径太长"; break;
    case EIO: text = "读写出错"; break;
    case EMFILE:
    case ENFILE: text = "打开的文件太多"; break;
    case EBUSY:
    case ETXTBSY: text = "文件正被占用"; break;
    case EXDEV: text = "不能跨文件系统移动"; break;
    case ENOTEMPTY: text = "文件夹不是空的"; break;
    case EINVAL: text = "参数无效"; break;
    default: break;
  }
  return std::string(text) + "（错误码 " + std::to_string(error_number) + "）";
}

std::unexpected<std::string> os_failure(std::string_view prefix, int error_number) {
  return std::unexpected(std::string(prefix) + os_error_text(error_number));
}

namespace {

// What the middle process reports: the exec's errno, or the failure status of a program that ended early.
struct SpawnReport {
  enum : int { none, exec_failed, ended } what = none;
  int value = 0;
};

// In the middle process, after fork: waits up to `watch` for `child`; async-signal-safe calls only.
void watch_child(pid_t child, std::chrono::milliseconds watch, int report_fd) {
  const timespec step{0, 20'000'000};
  for (auto waited = std::chrono::milliseconds(0); waited < watch; waited += std::chrono::milliseconds(20)) {
    int status = 0;
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) {
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      // After an exec failure this report comes second, and only the first is read.
      if (code != 0) {
        const SpawnReport ended{SpawnReport::ended, code};
        (void)!write(report_fd, &ended, sizeof ended);
      }
      return;
    }
    if (done < 0 && errno != EINTR) return;
    nanosleep(&step, nullptr);
  }
}

}  // namespace

std::expected<void, std::string> spawn_detached(const std::vector<std::string>& argv, std::chrono::milliseconds watch) {
  if (argv.empty() || argv[0].empty()) return std::unexpected(os_error_text(ENOENT));
  // Everything the children need is prepared here: after fork only async-signal-safe calls follow.
  std::string program = argv[0];
  if (program.find('/') == std::string::npos) {
    auto found = search_path(program);
    if (!found) return std::unexpected(os_error_text(ENOENT));
    program = *found;
  }
  std::vector<char*> c_argv;
  for (const std::string& arg : argv) c_argv.push_back(const_cast<char*>(arg.c_str()));
  c_argv.push_back(nullptr);

  int report[2];
  if (pipe(report) != 0) return std::unexpected(os_error_text(errno));
  fcntl(report[0], F_SETFD, FD_CLOEXEC);
  fcntl(report[1], F_SETFD, FD_CLOEXEC);
  int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) {
    int e = errno;
    close(report[0]), close(report[1]);
    return std::unexpected(os_error_text(e));
  }

  pid_t middle = fork();
  if (middle == 0) {
    setsid();
    pid_t child = fork();
    if (child == 0) {
      dup2(null_fd, 0), dup2(null_fd, 1), dup2(null_fd, 2);
      execve(program.c_str(), c_argv.data(), environ);
      const SpawnReport failed{SpawnReport::exec_failed, errno};
      (void)!write(report[1], &failed, sizeof failed);
      _exit(127);
    }
    if (child < 0) {
      const SpawnReport failed{SpawnReport::exec_failed, errno};
      (void)!write(report[1], &failed, sizeof failed);
    } else if (watch.count() > 0) {
      watch_child(child, watch, report[1]);
    }
    _exit(0);
  }
  int fork_error = errno;
  close(report[1]);
  close(null_fd);
  if (middle < 0) {
    close(report[0]);
    return std::unexpected(os_error_text(fork_error));
  }
  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  SpawnReport got;
  ssize_t n;
  while ((n = read(report[0], &got, sizeof got)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n != static_cast<ssize_t>(sizeof got)) return {};
  if (got.what == SpawnReport::exec_failed) return std::unexpected(os_error_text(got.value));
  const std::string name = program.substr(program.rfind('/') + 1);
  return std::unexpected(name + " 刚启动就退出了（退出码 " + std::to_string(got.value) + "）");
}

}  // namespace orvane::platform
