// A profile's writes as one change: every file it writes is checked before the first is written, and
// when a write fails anyway the files written before it are put back.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/tool_record.h"
#include "profiles/file_helpers.h"

namespace orvane {

// The files the record's writer steps write (best-effort steps and command-line steps left out), as
// paths under the current home.
std::expected<std::vector<fs::path>, std::string> written_files(const ToolRecord& record);

// Each of `files`, links followed, is a regular file this user may write or is missing, and the folder it
// is in (or the nearest one that is there) is a folder this user may write in. Otherwise the text of the
// first that is not, naming it, with nothing written.
WriteResult check_write_targets(const std::vector<fs::path>& files);

// What a file held before a change: its bytes and mode, or none when it was missing.
struct FileState {
  fs::path path;
  std::optional<std::string> bytes;
  mode_t mode = 0600;
};
// Fails, naming the file, when one that is there cannot be read.
std::expected<std::vector<FileState>, std::string> file_states(const std::vector<fs::path>& files);

// Whether any of the files no longer holds what `states` say.
bool changed_any(const std::vector<FileState>& states);

// Writes back every file that no longer holds what `states` say (removes one that was missing); false
// when one of them could not be put back.
bool put_back(const std::vector<FileState>& states);

}  // namespace orvane
