// File helpers shared by the profile writers: directories, whole-file writes, JSON edits in place and
// NAME=VALUE environment files.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/json_edit.h"
#include "formats/json_pretty.h"

namespace orvane {

namespace fs = std::filesystem;

using WriteResult = std::expected<void, std::string>;
using EnvPairs = std::vector<std::pair<std::string, std::string>>;

// Who may read a file after a write. `keep`: an existing file keeps its mode, new folders get 0777 before
// the file-creation mask. `owner_only`, for every file a key is written into: group and other lose all
// access (the owner's bits stay) and new folders are created 0700.
enum class FileAccess { keep, owner_only };

// Writes all of `content` to `fd`, again after interruptions; false with errno set on a failure.
bool write_all(int fd, std::string_view content);

// The file a write to `path` really changes: symlinks are followed, even to a target that does not exist
// yet (ELOOP after 40 links).
std::expected<fs::path, int> final_target(fs::path path);

// Creates the directory holding `path` and its missing ancestors: "无效路径" or "创建目录失败: ...".
WriteResult ensure_parent_dir(const fs::path& path, FileAccess access = FileAccess::keep);

// Creates the parent directory, then replaces the file whole: the content goes to a sibling temporary
// file that is flushed to disk and renamed over the target, so a crash never leaves half a file. A
// symlink has its target replaced; that target must be a regular file or missing (a device or a FIFO is
// refused and left as it is). A new file gets 0600. A file we may not write is refused as truncating it
// would be. Fails with "写入失败: " and the system's text or the reason.
WriteResult write_text_file(const fs::path& path, std::string_view content, FileAccess access = FileAccess::keep);

// write_text_file, except that a regular file with other hard links is rewritten in place, so that every
// link still shows the new content (renaming over it would part it from them). Not atomic then: callers
// keep the old bytes elsewhere first (the history does).
WriteResult write_keeping_links(const fs::path& path, std::string_view content);

// The pretty JSON form of `value` written with write_text_file; "序列化失败: " on a serialiser failure.
WriteResult write_json_file(const fs::path& path, const Json& value, FileAccess access = FileAccess::keep);

// Objects merge member by member; anything else in `patch` replaces `target` (arrays whole).
void deep_merge(Json& target, const Json& patch);

// How a writer reads a tool's file: the tool's JSON dialect, and whether a file Orvane cannot edit in
// place may be replaced whole (only when the user said so; the history keeps the old one).
struct ReadAs {
  json_edit::Dialect dialect = json_edit::Dialect::strict;
  bool replace_unreadable = false;
};

// The failure for a tool's file that Orvane cannot edit in place: "配置文件有误：PATH 第 N 行：…；未做任何修改".
std::string unreadable_config(const fs::path& path, std::string_view reason);

// The bytes of the file at `path` for an edit in place; empty when nothing is there. Fails with "无法读取 "
// and the reason when it is there but cannot be read.
std::expected<std::string, std::string> bytes_for_edit(const fs::path& path);

// Writes `text` with write_text_file unless the file already holds exactly these bytes (`old`): a write
// that would change nothing leaves the file, its time and its mode alone.
WriteResult write_if_changed(const fs::path& path, std::string_view old, std::string_view text,
                             FileAccess access = FileAccess::keep);

// Reads the JSON object stored at `path` (nothing there counts as an empty object), lets `edit` change
// it and writes back only the members that changed, every other byte as it was. A file that does not
// hold a JSON object in the dialect is left alone: "配置文件有误", unless `read` allows replacing it.
WriteResult update_json_file(const fs::path& path, const std::function<void(Json&)>& edit,
                             FileAccess access = FileAccess::keep, ReadAs read = {});
// update_json_file with deep_merge of `patch`.
WriteResult merge_json_file(const fs::path& path, const Json& patch, FileAccess access = FileAccess::keep,
                            ReadAs read = {});

// The elements of `list` (none when it is not an array) that `is_ours` does not pick, in their order: the
// entries of other owners in a list where ours is about to be replaced.
Json without_entries(const Json& list, const std::function<bool(const Json&)>& is_ours);
// Whether `element` is an object whose member "id" is the string `id`.
bool has_id(const Json& element, std::string_view id);

// The lines of an environment file: split at "\n" (a final one makes no empty line), trailing "\r"
// removed.
std::vector<std::string> env_file_lines(std::string_view text);
// Sets one NAME=VALUE line per pair, the value in the form of env_value_text: the first line that starts
// with "NAME=" after its leading white space is replaced (keeping its line end), otherwise the line is
// appended with the file's line end (after completing a last line without one). Every other byte stays,
// whatever it is. Fails with "写入失败: " and the name when a value has no such form.
std::expected<std::string, std::string> upsert_env_text(std::string_view text, const EnvPairs& pairs);
// upsert_env_text on the file's bytes (no lines when it is missing), written only when they change.
WriteResult upsert_env_file(const fs::path& path, const EnvPairs& pairs, FileAccess access = FileAccess::keep);

}  // namespace orvane
