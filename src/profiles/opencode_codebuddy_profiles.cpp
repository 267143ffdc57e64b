// OpenCode (a custom provider merged into opencode.json) and CodeBuddy / WorkBuddy (our model entry in
// their shared models.json).
#include "catalogue/catalogue.h"
#include "catalogue/probe.h"
#include "profiles/writers.h"

namespace orvane {

WriteResult write_opencode_profile(const std::string& base_url, const std::string& key, const std::string& model) {
  auto config = config_path("opencode");
  if (!config) return std::unexpected(config.error());
  const std::string name = short_model_name(model);
  Json provider = {{"npm", "@ai-sdk/openai-compatible"},
                   {"name", "OV"},
                   {"options", {{"baseURL", base_url}, {"apiKey", key}}},
                   {"models", {{name, {{"name", name}}}}}};
  Json patch = {{"$schema", "https://opencode.ai/config.json"}, {"provider", {{"ov", provider}}}, {"model", "ov/" + name}};
  if (auto merged = merge_json_file(*config, patch, FileAccess::owner_only); !merged) return merged;

  // Two keys of an older configuration form that the diagnosis reports. The profile is already written,
  // so a failure of this clean-up is not reported.
  std::optional<Json> written;
  if (auto text = read_text_file(*config)) written = parse_json(*text);
  if (written && written->is_object()) {
    bool removed = written->erase("defaultProvider") + written->erase("defaultModel") > 0;
    if (removed) (void)write_json_file(*config, *written, FileAccess::owner_only);
  }
  return {};
}

WriteResult write_codebuddy_profile(const std::string& base_url, const std::string& key, const std::string& model) {
  auto models_path = config_path("codebuddy");
  if (!models_path) return std::unexpected(models_path.error());
  std::string url = base_url;
  while (url.ends_with('/')) url.pop_back();
  Json entry = {{"id", model},
                {"name", model},
                {"vendor", "OpenAI"},
                {"apiKey", key},
                {"url", url + "/chat/completions"},
                {"maxInputTokens", 128000},
                {"maxOutputTokens", 8192},
                {"supportsToolCall", true}};
  // The file may hold the user's own models too: only the entry of this model is ours to replace. It goes
  // first, because launching takes the first entry's model.
  return update_json_file(
      *models_path,
      [&](Json& file) {
        Json models = without_entries(file.value("models", Json()), [&](const Json& e) { return has_id(e, model); });
        models.insert(models.begin(), entry);
        Json available = without_entries(file.value("availableModels", Json()), [&](const Json& e) { return e == model; });
        available.insert(available.begin(), model);
        file["models"] = std::move(models);
        file["availableModels"] = std::move(available);
      },
      FileAccess::owner_only);
}

}  // namespace orvane
