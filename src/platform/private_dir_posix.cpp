#include "platform/private_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

}  // namespace orvane::platform
