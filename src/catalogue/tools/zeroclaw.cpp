/*
 * Builds the catalogue record for a Rust agent installed with cargo and configured through a TOML
 * file. Instead of merging JSON, the writer sets five TOML keys one by one. default_model names
 * the provider entry ov, and providers.models.ov holds its kind, base URL, model and key. The
 * model is read back from providers.models.ov.model, the key the writer fills with {model}.
 */
#include "catalogue/tool_record.h"
#include "catalogue/tools/override_families.h"

namespace orvane {

ToolRecord zeroclaw_record() {
  // Shared by config, writer and files; config_format marks it as TOML, and the verify run names
  // the same path again as text.
  constexpr FileAt config{.path = ".zeroclaw/config.toml"};
  return {
      .id = "zeroclaw",
      .name = "ZeroClaw",
      .category = "Agents",
      .default_model = "openai/gpt-5.5",
      .command = "zeroclaw",
      .unix_paths = {"/opt/homebrew/bin/zeroclaw", "~/.cargo/bin/zeroclaw", "~/.local/bin/zeroclaw",
                     "/usr/local/bin/zeroclaw", "~/.npm-global/bin/zeroclaw"},
      .windows_paths = {"%LOCALAPPDATA%/Programs/zeroclaw/zeroclaw.exe", "%USERPROFILE%/.cargo/bin/zeroclaw.exe",
                        "%USERPROFILE%/.local/bin/zeroclaw.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::cargo, "zeroclaw"},
      .config = config,
      .config_format = ConfigFormat::toml,
      .model = {{{"providers", "models", "ov", "model"}}},
      .overrides = override_families::openai,
      .writer = {{.kind = FileEdit::Kind::toml_set,
                  .file = config,
                  .values = {{{"default_model"}, "ov"},
                             {{"providers", "models", "ov", "kind"}, "openai-compatible"},
                             {{"providers", "models", "ov", "base_url"}, "{base}"},
                             {{"providers", "models", "ov", "model"}, "{model}"},
                             {{"providers", "models", "ov", "api_key"}, "{key}"}}}},
      .files = {config},
      .verify = VerifyRun{.args = {"agent", "-m", "{prompt}"}, .secret_files = {".zeroclaw/config.toml"}},
      .shelf = {.description = "轻量自治智能体（Rust 实现），追求极速与低占用。",
                .offered_model = "gpt-5.5",
                .model_group = "mix",
                .advanced = true,
                .raster_logo = true},
  };
}

}  // namespace orvane
