// A folder only this user can reach, for files that must not sit at a name another user can guess or
// take first (terminal scripts, which may carry a key).
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace orvane::platform {

// $XDG_RUNTIME_DIR when it is set and is a real folder (not a symbolic link) owned by this user with no
// access for group or others. Otherwise "orvane-<uid>" in the temporary folder (TMPDIR, else "/tmp"),
// created 0700 and checked the same way; when that name is taken by anything else (another user's
// folder, a link, a file), a fresh folder "orvane-<uid>-XXXXXX" beside it. Fails with the system's text.
std::expected<std::filesystem::path, std::string> private_runtime_dir();

// `dir` as a folder only this user can reach, for Orvane's own data and history. A missing one is made
// 0700 (its parents as needed, with the usual modes), never through a symbolic link at its own name. An
// existing one must be a real folder owned by this user with no access for group or others; anything
// else is refused as it is, never changed: the text names the folder and why.
std::expected<void, std::string> ensure_private_dir(const std::filesystem::path& dir);

// As ensure_private_dir when `dir` is there (as anything, a dangling link too); nothing to do when it is
// missing. For readers, which must not take what sits in a folder others could have filled.
std::expected<void, std::string> check_private_dir(const std::filesystem::path& dir);

// Orvane's data folder (app_data_dir): for a writer (`create`) made or checked by ensure_private_dir, for
// a reader checked by check_private_dir.
std::expected<std::filesystem::path, std::string> private_app_data_dir(bool create);

}  // namespace orvane::platform
