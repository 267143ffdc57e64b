// The autonomous agents: OpenClaw, PicoClaw and Nanobot (JSON merges), ZeroClaw (TOML edited in place)
// and Hermes Agent (its own command line).
#include "catalogue/catalogue.h"
#include "catalogue/detect.h"
#include "catalogue/probe.h"
#include "profiles/text_checks.h"
#include "profiles/toml_file.h"
#include "profiles/writers.h"

namespace orvane {

WriteResult write_openclaw_profile(const std::string& base_url, const std::string& key, const std::string& model) {
  auto config = config_path("openclaw");
  if (!config) return std::unexpected(config.error());
  const std::string name = short_model_name(model);
  Json provider = {{"baseUrl", base_url},
                   {"apiKey", key},
                   {"api", "openai-completions"},
                   {"models", Json::array({{{"id", name}, {"name", name}}})}};
  return merge_json_file(*config, Json{{"models", {{"providers", {{"ov", provider}}}}},
                                       {"agents", {{"defaults", {{"model", {{"primary", "ov/" + name},
                                                                            {"fallbacks", Json::array()}}}}}}}},
                         FileAccess::owner_only);
}

WriteResult write_zeroclaw_profile(const std::string& base_url, const std::string& key, const std::string& model) {
  auto config = config_path("zeroclaw");
  if (!config) return std::unexpected(config.error());
  auto document = read_toml_for_edit(*config);
  if (!document) return std::unexpected(document.error());
  const std::vector<TomlSetting> settings = {
      {{"default_model"}, std::string("ov")},
      {{"providers", "models", "ov", "kind"}, std::string("openai-compatible")},
      {{"providers", "models", "ov", "base_url"}, base_url},
      {{"providers", "models", "ov", "model"}, model},
      {{"providers", "models", "ov", "api_key"}, key},
  };
  if (auto set = set_toml_values(*document, settings); !set) return set;
  return write_text_file(*config, toml_edit::render(*document), FileAccess::owner_only);
}

WriteResult write_picoclaw_profile(const std::string& base_url, const std::string& key, const std::string& model) {
  auto config = config_path("picoclaw");
  if (!config) return std::unexpected(config.error());
  Json entry = {{"model_name", "ov"},
                {"provider", "openai"},
                {"model", model},
                {"api_keys", Json::array({key})},
                {"api_base", base_url}};
  return merge_json_file(*config, Json{{"agents", {{"defaults", {{"model_name", "ov"}}}}},
                                       {"model_list", Json::array({entry})}},
                         FileAccess::owner_only);
}

WriteResult write_nanobot_profile(const std::string& base_url, const std::string& key, const std::string& model) {
  auto config = config_path("nanobot");
  if (!config) return std::unexpected(config.error());
  return merge_json_file(*config, Json{{"providers", {{"ov", {{"apiKey", key}, {"apiBase", base_url}}}}},
                                       {"agents", {{"defaults", {{"provider", "ov"}, {"model", model}}}}}},
                         FileAccess::owner_only);
}

// Hermes keeps its settings where it likes; we only ever talk to it through "hermes config set". The
// executable is the one the status scan reports, so a Hermes shown as installed can be configured.
WriteResult write_hermes_profile(const std::string& base_url, const std::string& key, const std::string& model) {
  std::optional<ToolDescriptor> tool = find_tool("hermes");
  std::optional<std::string> hermes = tool ? detect_installed(*tool).location : std::nullopt;
  if (!hermes) return std::unexpected(std::string("未找到 hermes，请先安装 Hermes Agent"));
  const std::string folder = fs::path(*hermes).parent_path().string();
  const std::vector<std::pair<std::string, std::string>> settings = {
      {"model.default", short_model_name(model)},
      {"model.provider", "custom"},
      {"model.base_url", base_url},
      {"OPENAI_API_KEY", key},
  };
  for (const auto& [name, value] : settings) {
    // "--" ends Hermes' options (its argparse and its own scan for --profile), so a key such as
    // "-p x" or "--profile=x" is a value, never an option.
    auto run = run_with_time_limit({*hermes, "config", "set", "--", name, value}, 30, {{folder}});
    if (!run) return std::unexpected("hermes config set " + name + " 执行失败或超时");
    if (run->exit_status != 0)
      return std::unexpected("hermes config set " + name + " 失败：" +
                             std::string(trim_unicode_whitespace(lossy_utf8(run->err))));
  }
  return {};
}

}  // namespace orvane
