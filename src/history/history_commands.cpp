#include "history/history_commands.h"

#include <algorithm>

#include "catalogue/probe.h"
#include "history/history_store.h"
#include "history/restore_config.h"
#include "history/secret_mask.h"
#include "history/unified_diff.h"
#include "mcp/mcp_secret_values.h"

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
  if (auto damaged = history_damage(args.optional_text("toolId"))) return std::unexpected(*damaged);
  Value entries = Value::array();
  for (const HistoryEntry& entry : load_entries(args.optional_text("toolId"))) entries.push_back(entry_json(entry));
  return entries;
}

CommandResult config_history_diff_command(const Args& args) {
  auto entry = load_entry(args.text("entryId"));
  if (!entry) return std::unexpected(entry.error());
  // Besides the secrets by name and shape: the keys Orvane wrote, and every environment value and header
  // of an MCP server, in its own list and in the file's contents before and after.
  std::vector<std::string> known = recorded_secrets();
  for (std::string& value : listed_mcp_values()) known.push_back(std::move(value));
  Value files = Value::array();
  for (const HistoryFile& file : entry->files) {
    const std::string path = lossy_utf8(file.path.string());
    std::string diff;
    // An unfinished change, or a file that could not be read back, has nothing known to compare with.
    if (file.after && file.after->hash != "unreadable") {
      auto before = load_content(*entry, file.before);
      auto after = load_content(*entry, *file.after);
      if (!before || !after) return std::unexpected(before ? after.error() : before.error());
      std::vector<std::string> file_known = known;
      for (const auto* content : {&*before, &*after})
        if (*content)
          for (std::string& value : mcp_values_in_file(file.path, **content)) file_known.push_back(std::move(value));
      // Longer values first, so that one holding another is masked whole.
      std::sort(file_known.begin(), file_known.end(),
                [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
      auto shown = [&](const std::optional<std::string>& bytes) {
        return mask_secret_lines(text_lines(lossy_utf8(bytes.value_or(""))), file_known);
      };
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
