#include "app/write_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/private_dir.h"
#include "platform/process.h"

namespace orvane {
namespace {

thread_local int held = 0;  // how deep this thread is inside the lock

}  // namespace

std::expected<WriteLock, std::string> WriteLock::acquire(double seconds) {
  if (held > 0) {
    ++held;
    return WriteLock(-1);
  }
  auto dir = platform::private_app_data_dir(true);
  if (!dir) return std::unexpected(dir.error());
  const int fd = ::open((*dir / "write.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return platform::os_failure("无法打开锁文件：", errno);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) {
      ::close(fd);
      return std::unexpected(std::string("另一个操作正在修改 MCP 服务，请稍后再试"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  held = 1;
  return WriteLock(fd);
}

WriteLock::WriteLock(WriteLock&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -2;  // moved from: releases nothing
}

WriteLock::~WriteLock() {
  if (fd_ == -2) return;
  --held;
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace orvane
