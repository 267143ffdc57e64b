#include "history/history_commands.h"

#include "catalogue/probe.h"
#include "history/history_store.h"
#include "history/restore_config.h"
#include "history/secret_mask.h"
#include "history/unified_diff.h"

namespace orvane {
namespace {

Value summary_json(const ProfileSummary& summary) {
  Value v{{"route", summary.route}, {"model", summary.model}};
  if (summary.broken) v["broken"] = true;
  return v;
}

Value entry_json(const HistoryEntry& entry) {
  Value files = Value::array();
  for (const HistoryFile& file : entry.files) files.push_back(lossy_utf8(file.path.string()));
  return Value{{"id", entry.id},
               {"time", local_time_text(entry.time_us)},
               {"toolId", entry.action.tool_id},
               {"action", entry.action.action},
               {"model", entry.action.model},
               {"route", entry.action.route},
               {"files", files},
               {"before", summary_json(entry.summary_before)},
               {"after", summary_json(entry.summary_after)},
               {"finished", entry.complete()}};
}

}  // namespace

CommandResult list_config_history_command(const Args& args) {
  Value entries = Value::array();
  for (const HistoryEntry& entry : load_entries(args.optional_text("toolId"))) entries.push_back(entry_json(entry));
  return entries;
}

CommandResult config_history_diff_command(const Args& args) {
  auto entry = load_entry(args.text("entryId"));
  if (!entry) return std::unexpected(entry.error());
  const std::vector<std::string> known = recorded_secrets();
  auto shown = [&](const std::optional<std::string>& bytes) {
    return mask_secret_lines(text_lines(lossy_utf8(bytes.value_or(""))), known);
  };
  Value files = Value::array();
  for (const HistoryFile& file : entry->files) {
    const std::string path = lossy_utf8(file.path.string());
    std::string diff;
    // An unfinished change, or a file that could not be read back, has nothing known to compare with.
    if (file.after && file.after->hash != "unreadable") {
      auto before = load_content(*entry, file.before);
      auto after = load_content(*entry, *file.after);
      if (!before || !after) return std::unexpected(before ? after.error() : before.error());
      diff = unified_diff(shown(*before), shown(*after), *before ? path : "/dev/null", *after ? path : "/dev/null");
    }
    files.push_back(Value{{"path", path}, {"diff", diff}});
  }
  return files;
}

CommandResult restore_config_command(const Args& args) {
  return answer_true(restore_config(args.text("entryId"), args.flag("force")));
}

}  // namespace orvane
