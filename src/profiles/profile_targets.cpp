#include "profiles/profile_targets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "catalogue/probe.h"
#include "catalogue/tool_records.h"
#include "platform/process.h"

namespace orvane {

std::expected<std::vector<fs::path>, std::string> written_files(const ToolRecord& record) {
  std::vector<fs::path> files;
  auto add = [&](const FileAt& file) -> WriteResult {
    if (file.path.empty()) return {};
    auto path = file_path(file);
    if (!path) return std::unexpected(path.error());
    if (std::find(files.begin(), files.end(), *path) == files.end()) files.push_back(std::move(*path));
    return {};
  };
  for (const FileEdit& edit : record.writer) {
    if (edit.best_effort || edit.kind == FileEdit::Kind::cli_config_set) continue;
    if (auto added = add(edit.file); !added) return std::unexpected(added.error());
    if (auto added = add(edit.index); !added) return std::unexpected(added.error());
  }
  return files;
}

WriteResult check_write_targets(const std::vector<fs::path>& files) {
  for (const fs::path& file : files) {
    auto target = final_target(file);
    if (!target)
      return std::unexpected(lossy_utf8(file.native()) + "：" + platform::os_reason(target.error()));
    const std::string shown = lossy_utf8(target->native());
    struct stat st {};
    if (::stat(target->c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return std::unexpected("写入失败: " + shown + " 是文件夹，未做任何修改");
      if (!S_ISREG(st.st_mode)) return std::unexpected("写入失败: " + shown + " 不是普通文件，未做任何修改");
      if (::access(target->c_str(), W_OK) != 0)
        return std::unexpected("写入失败: " + shown + " " + platform::os_reason(errno) + "，未做任何修改");
    }
    // The folder it is written in, or the nearest one of those the writer would make that is there.
    fs::path dir = target->parent_path();
    while (!dir.empty() && ::stat(dir.c_str(), &st) != 0 && errno == ENOENT && dir != dir.parent_path())
      dir = dir.parent_path();
    if (dir.empty()) continue;
    if (!S_ISDIR(st.st_mode)) return std::unexpected("创建目录失败: " + platform::os_error_text(ENOTDIR));
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
      return std::unexpected("无法在 " + lossy_utf8(dir.native()) + " 中写入：" + platform::os_reason(errno) +
                             "，未做任何修改");
  }
  return {};
}

std::expected<std::vector<FileState>, std::string> file_states(const std::vector<fs::path>& files) {
  std::vector<FileState> states;
  for (const fs::path& file : files) {
    auto read = read_regular_file(file);
    if (!read)
      return std::unexpected(lossy_utf8(file.native()) + " 无法读取：" + platform::os_reason(read.error()));
    FileState state{file, std::nullopt};
    if (*read) {
      state.bytes = std::move((*read)->bytes);
      state.mode = (*read)->mode & 0777;
    }
    states.push_back(std::move(state));
  }
  return states;
}

namespace {

bool holds(const FileState& state) {
  auto now = read_regular_file(state.path);
  if (!now) return false;
  if (!*now) return !state.bytes;
  return state.bytes && (*now)->bytes == *state.bytes && ((*now)->mode & 0777) == state.mode;
}

}  // namespace

bool changed_any(const std::vector<FileState>& states) {
  return !std::all_of(states.begin(), states.end(), holds);
}

bool put_back(const std::vector<FileState>& states) {
  bool all = true;
  for (const FileState& state : states) {
    if (holds(state)) continue;
    auto target = final_target(state.path);
    if (!target) {
      all = false;
    } else if (!state.bytes) {
      all = ::unlink(target->c_str()) == 0 && all;
    } else {
      all = write_text_file(*target, *state.bytes) && ::chmod(target->c_str(), state.mode) == 0 && all;
    }
  }
  return all;
}

}  // namespace orvane
