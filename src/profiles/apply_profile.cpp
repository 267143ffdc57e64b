#include "profiles/apply_profile.h"

#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "catalogue/tool_records.h"
#include "history/config_history.h"
#include "profiles/profile_targets.h"
#include "profiles/text_checks.h"
#include "profiles/writers.h"

namespace orvane {

std::expected<std::vector<fs::path>, std::string> profile_files(std::string_view tool_id) {
  const ToolRecord* record = find_record(tool_id);
  if (!record || record->files.empty()) {
    // The home folder is looked up before the id: without one, every id fails the same way.
    if (auto home = home_dir(); !home) return std::unexpected(home.error());
    return std::unexpected(std::string("不支持的工具"));
  }
  std::vector<fs::path> paths;
  for (const FileAt& file : record->files) {
    auto path = file_path(file);
    if (!path) return std::unexpected(path.error());
    paths.push_back(std::move(*path));
  }
  return paths;
}

WriteResult apply_tool_profile(const std::string& tool_id, const std::string& key, const std::string& model,
                               const std::optional<std::string>& route, bool replace_unreadable) {
  const std::string trimmed_key(trim_unicode_whitespace(key));
  const std::string trimmed_model(trim_unicode_whitespace(model));
  if (trimmed_key.empty()) return std::unexpected(std::string("密钥不能为空"));
  if (trimmed_model.empty()) return std::unexpected(std::string("模型不能为空"));
  // A line break inside a value would end its line in a NAME=VALUE file and start a setting of its own.
  if (has_control_characters(trimmed_key)) return std::unexpected(std::string("密钥包含非法字符"));
  if (has_control_characters(trimmed_model)) return std::unexpected(std::string("模型名包含非法字符"));

  const bool official = route == "official";
  std::string base_url = settings::relay_base_url;
  if (official) {
    std::optional<std::string> vendor_url = official_base_url(tool_id);
    if (!vendor_url) return std::unexpected(std::string("该工具没有官方接口"));
    base_url = *vendor_url;
  }
  const ToolRecord* record = find_record(tool_id);
  if (!record || record->writer.empty()) return std::unexpected(std::string("不支持的工具"));
  auto files = profile_files(tool_id);
  if (!files) return std::unexpected(files.error());
  HistoryAction action{tool_id, official ? "接入官方接口" : "接入澄岚中转", trimmed_model,
                       official ? "official" : "relay", {trimmed_key}};
  // All or nothing: every file is checked before the first write, and a write that fails anyway puts the
  // files written before it back.
  auto written = written_files(*record);
  if (!written) return std::unexpected(written.error());
  if (auto ready = check_write_targets(*written); !ready) return ready;
  return with_config_history(action, *files, [&]() -> WriteResult {
    auto before = file_states(*written);
    if (!before) return std::unexpected(before.error());
    const FileEdit* failed = nullptr;
    ProfileValues values{base_url, trimmed_key, trimmed_model};
    values.replace_unreadable = replace_unreadable;
    WriteResult result = write_profile(*record, values, &failed);
    if (result || !changed_any(*before)) return result;
    std::string text = result.error();
    if (auto path = failed ? file_path(failed->file) : std::expected<fs::path, std::string>();
        failed && path && text.find(lossy_utf8(path->native())) == std::string::npos)
      text = "写入 " + lossy_utf8(path->native()) + " 失败：" + text;
    return std::unexpected(text + (put_back(*before) ? "；已写入的其他文件已恢复原样"
                                                     : "；已写入的其他文件未能恢复，请在历史中恢复"));
  });
}

CommandResult apply_tool_profile_command(const Args& args) {
  return answer_true(apply_tool_profile(args.text("toolId"), args.text("key"), args.text("model"),
                                        args.optional_text("route"), args.flag("replace")));
}

}  // namespace orvane
