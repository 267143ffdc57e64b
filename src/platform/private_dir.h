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

}  // namespace orvane::platform
