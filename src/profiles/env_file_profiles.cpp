// Tools configured through environment files and flat option files: Gemini CLI, Qwen Code, Aider.
#include "catalogue/catalogue.h"
#include "catalogue/probe.h"
#include "formats/yaml_mapping.h"
#include "profiles/writers.h"

namespace orvane {

// Gemini CLI appends its own API paths to GOOGLE_GEMINI_BASE_URL, so it gets the root without "/v1".
// It ignores a string `model` and wants the auth type chosen before it runs headless; `baseUrl` is not
// read by Gemini itself but marks the route for the status scan.
WriteResult write_gemini_profile(const std::string& base_url, const std::string& key, const std::string& model) {
  auto settings_path = config_path("gemini");
  if (!settings_path) return std::unexpected(settings_path.error());
  auto home = home_dir();
  if (!home) return std::unexpected(home.error());
  const std::string root = without_v1_suffix(base_url);
  if (auto env = upsert_env_file(*home / ".gemini" / ".env", {{"GEMINI_API_KEY", key}, {"GOOGLE_GEMINI_BASE_URL", root}},
                                 FileAccess::owner_only);
      !env)
    return env;
  return merge_json_file(*settings_path, Json{{"model", {{"name", model}}},
                                              {"security", {{"auth", {{"selectedType", "gemini-api-key"}}}}},
                                              {"baseUrl", root}});
}

WriteResult write_qwen_profile(const std::string& base_url, const std::string& key, const std::string& model) {
  auto settings_path = config_path("qwencode");
  if (!settings_path) return std::unexpected(settings_path.error());
  auto home = home_dir();
  if (!home) return std::unexpected(home.error());
  if (auto env = upsert_env_file(*home / ".qwen" / ".env",
                                 {{"OPENAI_API_KEY", key}, {"OPENAI_BASE_URL", base_url}, {"OPENAI_MODEL", model}},
                                 FileAccess::owner_only);
      !env)
    return env;
  return merge_json_file(*settings_path,
                         Json{{"security", {{"auth", {{"selectedType", "openai"}}}}},
                              {"model", {{"name", model}}},
                              {"env", {{"OPENAI_API_KEY", key}, {"OPENAI_BASE_URL", base_url}, {"OPENAI_MODEL", model}}}},
                         FileAccess::owner_only);
}

WriteResult write_aider_profile(const std::string& base_url, const std::string& key, const std::string& model) {
  auto options_path = config_path("aider");
  if (!options_path) return std::unexpected(options_path.error());
  std::optional<YAML::Node> options;
  if (auto text = read_text_file(*options_path)) options = parse_yaml_mapping(*text);
  if (!options) {
    if (auto kept = back_up_unusable_file(*options_path); !kept) return kept;
    options = YAML::Node(YAML::NodeType::Map);
  }
  set_yaml_string(*options, "model", "openai/" + model);
  set_yaml_string(*options, "openai-api-key", key);
  set_yaml_string(*options, "openai-api-base", base_url);
  auto text = render_yaml(*options);
  if (!text) return std::unexpected("序列化失败: " + text.error());
  return write_text_file(*options_path, *text, FileAccess::owner_only);
}

}  // namespace orvane
