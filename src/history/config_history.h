// A history of every change Orvane makes to the user's files: before a change the bytes and modes of
// the files it may touch are recorded as one entry, so the change can be undone later.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "profiles/file_helpers.h"

namespace orvane {

struct HistoryAction {
  std::string tool_id;  // "" for edits not tied to one tool (e.g. shell start-up files)
  std::string action;   // what was done, as the user reads it ("接入澄岚中转", "重置配置", ...)
  std::string model;    // may be empty
  std::string route;    // "relay", "official" or empty
  // Keys the change writes or removes, masked wherever the history shows text ("" entries ignored).
  std::vector<std::string> secrets = {};
};

// Records the current bytes and modes of `files` as one history entry, runs `change`, then stores what
// the files hold afterwards (with their hashes). When recording fails, `change` does not run and the
// failure text says why ("记录历史失败: ..."). An entry whose change, failed or not, left every file as
// it was is dropped again; with no files at all, `change` simply runs. Older entries of the same tool beyond the
// newest 50 are pruned, with the contents no entry names any more; pruning never touches the user's
// files.
WriteResult with_config_history(const HistoryAction& action, const std::vector<fs::path>& files,
                                const std::function<WriteResult()>& change);

}  // namespace orvane
