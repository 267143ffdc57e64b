// Codex (the command-line tool and the desktop app share it): the key in ~/.codex/auth.json, the
// provider "ov" edited into ~/.codex/config.toml in place.
#include "catalogue/catalogue.h"
#include "profiles/toml_file.h"
#include "profiles/writers.h"

namespace orvane {

// The key is written to auth.json first; if that merge fails, config.toml is never read or
// changed.
WriteResult write_codex_profile(const std::string& base_url, const std::string& key, const std::string& model) {
  auto config = config_path("codex");
  if (!config) return std::unexpected(config.error());
  auto home = home_dir();
  if (!home) return std::unexpected(home.error());
  if (auto merged = merge_json_file(*home / ".codex" / "auth.json", Json{{"OPENAI_API_KEY", key}}, FileAccess::owner_only); !merged)
    return merged;

  auto document = read_toml_for_edit(*config);
  if (!document) return std::unexpected(document.error());
  // Each path names a nested table, so model_provider "ov" selects the table model_providers.ov
  // that the later lines fill.
  const std::vector<TomlSetting> settings = {
      {{"model"}, model},
      {{"model_provider"}, std::string("ov")},
      {{"model_providers", "ov", "name"}, std::string("OV")},
      {{"model_providers", "ov", "base_url"}, base_url},
      {{"model_providers", "ov", "wire_api"}, std::string("responses")},
      {{"model_providers", "ov", "requires_openai_auth"}, true},
      {{"model_providers", "ov", "supports_websockets"}, false},
  };
  if (auto set = set_toml_values(*document, settings); !set) return set;
  // After the sets, a top-level openai_base_url is dropped, leaving model_providers.ov.base_url as
  // the only base URL written here.
  toml_edit::remove_top_level_key(*document, "openai_base_url");
  // Written with the default access, so config.toml keeps its mode, and written even when nothing
  // changed.
  return write_text_file(*config, toml_edit::render(*document));
}

}  // namespace orvane
