// One lock for every command that changes files: Orvane's MCP list and settings and the tools' own files.
// Held by the window and by orvane-cli alike (a lock file in the data folder), so two changes never
// interleave their reads and writes and lose each other's work.
#pragma once

#include <expected>
#include <string>

#include "app/command.h"

namespace orvane {

// Held while it lives. Taken again by the thread that holds it, it does nothing (a change that runs
// another never waits for itself).
class WriteLock {
 public:
  // Waits up to `seconds`; then fails with "另一个操作正在修改 MCP 服务，请稍后再试".
  static std::expected<WriteLock, std::string> acquire(double seconds = 5.0);
  WriteLock(WriteLock&& other) noexcept;
  WriteLock& operator=(WriteLock&&) = delete;
  ~WriteLock();

 private:
  explicit WriteLock(int fd) : fd_(fd) {}
  int fd_ = -1;  // -1: this thread held the lock already
};

// A command handler run under the write lock.
template <CommandResult (*handler)(const Args&)>
CommandResult while_writing(const Args& args) {
  auto lock = WriteLock::acquire();
  if (!lock) return std::unexpected(lock.error());
  return handler(args);
}

}  // namespace orvane
