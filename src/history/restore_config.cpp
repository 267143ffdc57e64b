#include "history/restore_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "catalogue/catalogue.h"
#include "catalogue/probe.h"
#include "catalogue/tool_records.h"
#include "profiles/apply_profile.h"
#include "history/config_history.h"
#include "history/history_store.h"
#include "platform/process.h"

namespace orvane {
namespace {

// What Orvane last left at `path`: the hash written by the newest entry that holds the path (later
// entries of any tool count, as tools share files). An entry whose change never finished left nothing
// known, so the file must still hold what it held before that change.
std::string last_written_hash(const fs::path& path, const std::vector<HistoryEntry>& newest_first) {
  for (const HistoryEntry& entry : newest_first)
    for (const HistoryFile& file : entry.files)
      if (file.path == path) return entry.complete() ? file.after->hash : file.before.hash;
  return "";
}

// Paths whose content someone else changed after Orvane's last write.
std::vector<std::string> changed_since(const HistoryEntry& entry) {
  const std::vector<HistoryEntry> all = load_entries(std::nullopt);
  std::vector<std::string> changed;
  for (const HistoryFile& file : entry.files) {
    auto now = read_snapshot(file.path);
    if (!now || snapshot_hash(*now) != last_written_hash(file.path, all)) changed.push_back(file.path.string());
  }
  return changed;
}

// One file of the entry on its way back: the content it gets (none: it goes), where that really is,
// and, once staged, the temporary file beside it that holds the content.
struct Step {
  fs::path path, target, staged;
  std::optional<std::string> bytes;
  unsigned mode = 0;
  FileSnapshot previous;  // what it held before the restore, to put back when a later step fails
  bool done = false;
};

std::unexpected<std::string> nothing_changed(const fs::path& path, const std::string& why) {
  return std::unexpected(lossy_utf8(path.string()) + "：" + why + "，所有文件都没有改动。");
}

// Only a regular file or nothing may be replaced or removed; a folder, a device or a FIFO in a file's
// place is no file a change made.
std::expected<void, std::string> check_target(Step& step) {
  auto target = final_target(step.path);
  if (!target) return nothing_changed(step.path, platform::os_reason(target.error()));
  step.target = *target;
  struct stat st;
  if (::stat(target->c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return nothing_changed(step.path, platform::os_reason(errno));
  }
  if (S_ISDIR(st.st_mode)) return nothing_changed(step.path, "那里现在是一个文件夹");
  if (!S_ISREG(st.st_mode)) return nothing_changed(step.path, "那里现在不是普通文件");
  return {};
}

// Writes the step's content next to its target, with its mode.
std::expected<void, int> stage(Step& step) {
  if (auto made = ensure_parent_dir(step.target); !made) return std::unexpected(EACCES);
  std::string temp = (step.target.parent_path() / ("." + step.target.filename().string() + ".orvane-tmp-XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return std::unexpected(errno);
  int error = 0;
  if (::fchmod(fd, step.mode) != 0 || !write_all(fd, *step.bytes) || ::fsync(fd) != 0) error = errno ? errno : EIO;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return std::unexpected(error);
  }
  step.staged = temp;
  return {};
}

// Puts the target in place: the staged file renamed over it, or the file removed.
std::expected<void, int> commit(Step& step) {
  struct stat st;
  if (step.bytes && ::stat(step.target.c_str(), &st) == 0 && st.st_nlink > 1) {
    // A hard-linked file is written in place, so its other links see the restored content too.
    if (!write_keeping_links(step.target, *step.bytes) || ::chmod(step.target.c_str(), step.mode) != 0)
      return std::unexpected(errno ? errno : EIO);
    ::unlink(step.staged.c_str());
    step.staged.clear();
  } else if (step.bytes) {
    if (::rename(step.staged.c_str(), step.target.c_str()) != 0) return std::unexpected(errno);
    step.staged.clear();
  } else if (::unlink(step.target.c_str()) != 0 && errno != ENOENT) {
    return std::unexpected(errno);
  }
  return {};
}

// Back to what the step's target held before the restore; false when that failed too.
bool undo(const Step& step) {
  if (!step.previous.bytes) return ::unlink(step.target.c_str()) == 0 || errno == ENOENT;
  return write_text_file(step.target, *step.previous.bytes) && ::chmod(step.target.c_str(), step.previous.mode) == 0;
}

void discard_staged(const std::vector<Step>& steps) {
  for (const Step& step : steps)
    if (!step.staged.empty()) ::unlink(step.staged.c_str());
}

// Every file is written beside its target first, then all are renamed into place; when a step fails the
// files already in place get their former content back.
WriteResult put_back_all(std::vector<Step>& steps) {
  for (Step& step : steps) {
    auto now = read_snapshot(step.target);
    if (!now) return nothing_changed(step.path, now.error());
    step.previous = std::move(*now);
    if (!step.bytes) continue;
    if (auto staged = stage(step); !staged) {
      discard_staged(steps);
      return nothing_changed(step.path, "无法写入（" + platform::os_reason(staged.error()) + "）");
    }
  }
  for (Step& step : steps) {
    if (auto done = commit(step); !done) {
      bool undone = true;
      for (const Step& earlier : steps)
        if (earlier.done) undone = undo(earlier) && undone;
      discard_staged(steps);
      const std::string why = (step.bytes ? "无法写入（" : "无法删除（") + platform::os_reason(done.error()) + "）";
      if (undone) return nothing_changed(step.path, why);
      return std::unexpected(lossy_utf8(step.path.string()) + "：" + why + "，已恢复的其他文件也没能全部改回，请查看历史记录。");
    }
    step.done = true;
  }
  return {};
}

bool under_home(const fs::path& path) {
  auto home = home_dir();
  if (!home || !path.is_absolute()) return false;
  fs::path rel = path.lexically_normal().lexically_relative(*home);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// Whether `files` are some of `list`, each once and in the list's order.
bool in_order_of(const std::vector<HistoryFile>& files, const std::vector<fs::path>& list) {
  auto next = list.begin();
  for (const HistoryFile& file : files) {
    next = std::find(next, list.end(), file.path);
    if (next == list.end()) return false;
    ++next;
  }
  return true;
}

// Whether the entry's files are those its kind of change records for its tool, as that change lists them:
// a profile apply the files its writer changes, a reset the configuration and the backup beside it, an MCP
// change the file the tool keeps its servers in (a restore records the files of the entry it restored,
// so any of these), the doctor's edits files under the home folder. A record that names anything else,
// or the same files in another order (one file's content bound for another), was not written by Orvane.
bool restorable_files(const HistoryEntry& entry) {
  const std::string& tool_id = entry.action.tool_id;
  if (tool_id.empty()) return std::ranges::all_of(entry.files, [](const HistoryFile& f) { return under_home(f.path); });
  std::vector<std::vector<fs::path>> kinds(3);  // apply, reset, MCP
  kinds[0] = profile_files(tool_id).value_or(std::vector<fs::path>{});
  if (auto config = config_path(tool_id)) kinds[1] = {*config, fs::path(config->string() + ".orvane-bak")};
  if (const ToolRecord* record = find_record(tool_id); record && record->mcp)
    if (auto mcp = file_path(record->mcp->file)) kinds[2] = {*mcp};
  const std::string& action = entry.action.action;
  if (action == "接入澄岚中转" || action == "接入官方接口") return in_order_of(entry.files, kinds[0]);
  if (action == "重置配置") return in_order_of(entry.files, kinds[1]);
  if (action.find("MCP 服务") != std::string::npos) return in_order_of(entry.files, kinds[2]);
  return std::ranges::any_of(kinds, [&](const std::vector<fs::path>& list) { return in_order_of(entry.files, list); });
}

}  // namespace

WriteResult restore_config(std::string_view entry_id, bool force) {
  auto entry = load_entry(entry_id);
  if (!entry) return std::unexpected(entry.error());
  if (!force) {
    std::vector<std::string> changed = changed_since(*entry);
    if (!changed.empty()) {
      std::string text(kChangedSinceText);
      for (std::size_t i = 0; i < changed.size(); ++i) text += (i ? "、" : "") + changed[i];
      return std::unexpected(text);
    }
  }
  if (!restorable_files(*entry)) return std::unexpected(std::string("历史记录已损坏，已拒绝恢复"));
  std::vector<Step> steps;
  std::vector<fs::path> paths;
  for (const HistoryFile& file : entry->files) {
    auto bytes = load_content(*entry, file.before);
    if (!bytes) return std::unexpected(bytes.error());
    // Set-id and sticky bits, and write access for the group and others, never come back from a record.
    steps.push_back({file.path, {}, {}, std::move(*bytes), file.before.mode & 0755u, {}, false});
    if (auto checked = check_target(steps.back()); !checked) return std::unexpected(checked.error());
    paths.push_back(file.path);
  }
  HistoryAction action{entry->action.tool_id, "恢复到 " + local_time_text(entry->time_us), entry->summary_before.model,
                       entry->summary_before.route, entry->action.secrets};
  return with_config_history(action, paths, [&] { return put_back_all(steps); });
}

}  // namespace orvane
