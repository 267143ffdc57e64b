// Claude Code (~/.claude/settings.json and ~/.claude.json) and the Claude desktop app (a profile in its
// provider configuration library plus the library's index).
#include "catalogue/catalogue.h"
#include "catalogue/probe.h"
#include "profiles/writers.h"

namespace orvane {
namespace {

constexpr const char* kHaikuModel = "claude-haiku-4-5-20251001";
constexpr const char* kDesktopProfileId = "orvane-relay";
constexpr const char* kDesktopProfileName = "Orvane 中转";

// The library index: a JSON object (null counts as an empty one). An index that cannot be used is
// backed up and started afresh, like a missing one.
std::expected<Json, std::string> read_library_index(const fs::path& path) {
  std::optional<Json> index;
  if (auto text = read_text_file(path)) index = parse_json(*text);
  if (index && index->is_null()) return Json::object();
  if (index && index->is_object()) return std::move(*index);
  if (auto kept = back_up_unusable_file(path); !kept) return std::unexpected(kept.error());
  return Json{{"appliedId", nullptr}, {"entries", Json::array()}};
}

}  // namespace

WriteResult write_claude_profile(const std::string& base_url, const std::string& key, const std::string& model) {
  auto settings_path = config_path("claude");
  if (!settings_path) return std::unexpected(settings_path.error());
  Json patch = {{"model", model},
                {"env",
                 {{"ANTHROPIC_BASE_URL", without_v1_suffix(base_url)},
                  {"ANTHROPIC_AUTH_TOKEN", key},
                  {"ANTHROPIC_MODEL", model},
                  {"ANTHROPIC_DEFAULT_OPUS_MODEL", model},
                  {"ANTHROPIC_DEFAULT_SONNET_MODEL", model},
                  {"ANTHROPIC_DEFAULT_HAIKU_MODEL", kHaikuModel}}}};
  if (auto merged = merge_json_file(*settings_path, patch, FileAccess::owner_only); !merged) return merged;
  // Skipping onboarding is a convenience; the profile works without it, so failures here are ignored.
  if (auto home = home_dir()) (void)merge_json_file(*home / ".claude.json", Json{{"hasCompletedOnboarding", true}});
  return {};
}

WriteResult write_claude_desktop_profile(const std::string& base_url, const std::string& key,
                                         const std::string& model) {
  const std::string root = without_v1_suffix(base_url);
  auto library = claude_desktop_library_dir();
  if (!library) return std::unexpected(library.error());
  const fs::path profile_path = *library / (std::string(kDesktopProfileId) + ".json");
  if (auto made = ensure_parent_dir(profile_path, FileAccess::owner_only); !made) return made;

  Json profile = {{"inferenceProvider", "gateway"},
                  {"inferenceGatewayBaseUrl", root},
                  {"inferenceGatewayApiKey", key},
                  {"inferenceModels", Json::array({model})}};
  auto profile_text = to_pretty_json(profile);
  if (!profile_text) return std::unexpected(profile_text.error());
  if (auto written = write_text_file(profile_path, *profile_text, FileAccess::owner_only); !written)
    return written;

  const fs::path index_path = *library / "_meta.json";
  auto index = read_library_index(index_path);
  if (!index) return std::unexpected(index.error());
  (*index)["appliedId"] = kDesktopProfileId;
  Json entries = without_entries(index->value("entries", Json()),
                                 [](const Json& entry) { return has_id(entry, kDesktopProfileId); });
  entries.push_back({{"id", kDesktopProfileId}, {"name", kDesktopProfileName}});
  (*index)["entries"] = std::move(entries);
  auto index_text = to_pretty_json(*index);
  if (!index_text) return std::unexpected(index_text.error());
  return write_text_file(index_path, *index_text);
}

}  // namespace orvane
