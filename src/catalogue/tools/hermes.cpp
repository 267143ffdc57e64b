#include "catalogue/tool_record.h"
#include "catalogue/tools/override_families.h"

namespace orvane {

// Hermes keeps its settings where it likes: they go through its own "config set" (into config.yaml). The
// key goes straight into its .env file, as "config set" would put it there, so that it is never on a
// command line where every local user could read it.
ToolRecord hermes_record() {
  constexpr FileAt config{.path = ".hermes/config.yaml"};
  constexpr FileAt env{.path = ".hermes/.env"};
  return {
      .id = "hermes",
      .name = "Hermes Agent",
      .category = "Agents",
      .default_model = "openai/gpt-5.5",
      .command = "hermes",
      .unix_paths = {"/opt/homebrew/bin/hermes", "~/.local/bin/hermes", "/usr/local/bin/hermes",
                     "~/Library/Python/3.12/bin/hermes", "~/Library/Python/3.11/bin/hermes"},
      .windows_paths = {"%APPDATA%/Python/Scripts/hermes.exe", "%USERPROFILE%/.local/bin/hermes.exe",
                        "%LOCALAPPDATA%/Programs/Python/Python312/Scripts/hermes.exe",
                        "%LOCALAPPDATA%/Programs/Python/Python311/Scripts/hermes.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::pip, "hermes-agent"},
      .runtime = {"python"},
      .config = config,
      .config_format = ConfigFormat::yaml,
      .model = {{{"model", "default"}}},
      .overrides = override_families::openai,
      .writer = {{.kind = FileEdit::Kind::cli_config_set,
                  .values = {{{"model.default"}, "{short_model}"},
                             {{"model.provider"}, "custom"},
                             {{"model.base_url"}, "{base}"}}},
                 {.kind = FileEdit::Kind::env_set, .file = env, .values = {{{"OPENAI_API_KEY"}, "{key}"}}}},
      .files = {config, env},
      .verify = VerifyRun{.args = {"chat", "-q", "{prompt}"},
                          .secret_files = {".hermes/.env", ".hermes/config.yaml"}},
      .shelf = {.description = "NousResearch 出品的自治智能体（Python）。",
                .offered_model = "gpt-5.5",
                .model_group = "mix",
                .advanced = true,
                .raster_logo = true},
  };
}

}  // namespace orvane
