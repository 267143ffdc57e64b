#include "platform/private_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/data_dir.h"
#include "platform/process.h"

namespace orvane::platform {

namespace fs = std::filesystem;

namespace {

// lstat, so that a symbolic link never passes, whatever it points at.
bool is_private_folder(const fs::path& dir) {
  struct stat st {};
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

fs::path temp_folder() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir && *tmpdir ? fs::path(tmpdir) : fs::path("/tmp");
}

}  // namespace

std::expected<fs::path, std::string> private_runtime_dir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && fs::path(runtime).is_absolute() && is_private_folder(runtime))
    return fs::path(runtime);

  const std::string name = "orvane-" + std::to_string(geteuid());
  const fs::path fixed = temp_folder() / name;
  if (mkdir(fixed.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(os_error_text(errno));
  if (is_private_folder(fixed)) return fixed;

  std::string fresh = (temp_folder() / (name + "-XXXXXX")).string();
  if (!mkdtemp(fresh.data())) return std::unexpected(os_error_text(errno));
  return fs::path(fresh);
}

std::expected<void, std::string> ensure_private_dir(const fs::path& dir) {
  const std::string shown = dir.string();
  std::error_code ec;
  if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
  if (ec) return std::unexpected("无法创建文件夹 " + shown + "：" + os_reason(ec.value()));
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected("无法创建文件夹 " + shown + "：" + os_reason(errno));
  // Opened without following a link at its own name, then judged by what was opened.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    struct stat st {};
    if (errno == ELOOP || (::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode)))
      return std::unexpected("文件夹 " + shown + " 是符号链接，为保护密钥已拒绝使用");
    if (errno == ENOTDIR) return std::unexpected(shown + " 不是文件夹，已拒绝使用");
    return std::unexpected("无法打开文件夹 " + shown + "：" + os_reason(errno));
  }
  struct stat st {};
  const bool read = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (!read) return std::unexpected("无法读取文件夹 " + shown + " 的权限");
  if (st.st_uid != ::geteuid())
    return std::unexpected("文件夹 " + shown + " 不属于当前用户，为保护密钥已拒绝使用");
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
    return std::unexpected("文件夹 " + shown + " 的权限是 " + mode +
                           "，其他用户也能访问，为保护密钥已拒绝使用；请运行 chmod 700 " + shown + " 后重试");
  }
  return {};
}

std::expected<void, std::string> check_private_dir(const fs::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 && errno == ENOENT) return {};
  return ensure_private_dir(dir);
}

std::expected<fs::path, std::string> private_app_data_dir(bool create) {
  auto dir = app_data_dir();
  if (!dir) return dir;
  if (auto ready = create ? ensure_private_dir(*dir) : check_private_dir(*dir); !ready)
    return std::unexpected(ready.error());
  return dir;
}

}  // namespace orvane::platform
