// Restoring a history entry: every file goes back to what it held before that change.
#pragma once

#include <string_view>

#include "profiles/file_helpers.h"

namespace orvane {

// The start of the answer when files were changed after the entry's change; the changed paths follow,
// joined by "、". The interface asks before it restores again with `force`.
inline constexpr std::string_view kChangedSinceText = "这些文件在那次操作之后又被改动过：";

// Puts back the bytes and mode each file had before the entry's change (each file replaced atomically;
// a file that was absent is removed), after recording the current state as a new entry "恢复到 <time>".
// Without `force`, a file that no longer holds what Orvane last wrote there (someone edited it since)
// stops the restore before anything is changed. "找不到该历史记录" for an unknown id.
WriteResult restore_config(std::string_view entry_id, bool force);

}  // namespace orvane
