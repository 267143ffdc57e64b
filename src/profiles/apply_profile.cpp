#include "profiles/apply_profile.h"

#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "history/config_history.h"
#include "profiles/text_checks.h"
#include "profiles/writers.h"

namespace orvane {
namespace {

struct WriterRow {
  std::string_view tool_id;
  Writer writer;
};

constexpr WriterRow kWriters[] = {
    {"claude", write_claude_profile},
    {"claudedesktop", write_claude_desktop_profile},
    {"codex", write_codex_profile},
    {"codexdesktop", write_codex_profile},
    {"gemini", write_gemini_profile},
    {"qwencode", write_qwen_profile},
    {"aider", write_aider_profile},
    {"openclaw", write_openclaw_profile},
    {"zeroclaw", write_zeroclaw_profile},
    {"picoclaw", write_picoclaw_profile},
    {"nanobot", write_nanobot_profile},
    {"hermes", write_hermes_profile},
    {"opencode", write_opencode_profile},
    {"codebuddy", write_codebuddy_profile},
    {"workbuddy", write_codebuddy_profile},
};

}  // namespace

std::string without_v1_suffix(std::string_view base_url) {
  while (base_url.ends_with('/')) base_url.remove_suffix(1);
  if (base_url.ends_with("/v1")) base_url.remove_suffix(3);
  return std::string(base_url);
}

std::string short_model_name(std::string_view model) {
  std::size_t slash = model.rfind('/');
  return std::string(slash == std::string_view::npos ? model : model.substr(slash + 1));
}

WriteResult apply_tool_profile(const std::string& tool_id, const std::string& key, const std::string& model,
                               const std::optional<std::string>& route) {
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
  for (const WriterRow& row : kWriters) {
    if (row.tool_id != tool_id) continue;
    auto files = profile_files(tool_id);
    if (!files) return std::unexpected(files.error());
    HistoryAction action{tool_id, official ? "接入官方接口" : "接入澄岚中转", trimmed_model,
                         official ? "official" : "relay"};
    return with_config_history(action, *files,
                               [&] { return row.writer(base_url, trimmed_key, trimmed_model); });
  }
  return std::unexpected(std::string("不支持的工具"));
}

CommandResult apply_tool_profile_command(const Args& args) {
  return answer_true(apply_tool_profile(args.text("toolId"), args.text("key"), args.text("model"),
                                        args.optional_text("route")));
}

}  // namespace orvane
