#include "catalogue/tool_record.h"
#include "catalogue/tools/mcp_forms.h"

namespace orvane {

// Kilo reads the OpenCode format, as JSON with comments and trailing commas, from its folder under
// $XDG_CONFIG_HOME (~/.config) on every system: config.json, kilo.json, kilo.jsonc, opencode.json and
// opencode.jsonc, each later one over the earlier (@kilocode/cli 7.7.9). It creates kilo.jsonc on its first
// start. Orvane edits the one read last of those there, so that what it writes is what Kilo uses (Kilo's
// own edits go to kilo.jsonc first, where a model in opencode.json would win over them), and creates
// kilo.json.
ToolRecord kilo_record() {
  constexpr FileAt config{.base = FileAt::Base::xdg_config,
                          .path = "kilo/kilo.json",
                          .or_present = {"kilo/opencode.jsonc", "kilo/opencode.json", "kilo/kilo.jsonc",
                                         "kilo/kilo.json", "kilo/config.json"},
                          .json = json_edit::Dialect::jsonc};
  return {
      .id = "kilo",
      .name = "Kilo Code CLI",
      .category = "CLI Code",
      .default_model = "gpt-5.5",
      .command = "kilo",
      .unix_paths = {"/opt/homebrew/bin/kilo", "/usr/local/bin/kilo", "~/.local/bin/kilo", "~/.kilo/bin/kilo",
                     "~/.npm-global/bin/kilo", "~/.bun/bin/kilo"},
      .windows_paths = {"%APPDATA%/npm/kilo.cmd", "%USERPROFILE%/.kilo/bin/kilo.exe",
                        "%LOCALAPPDATA%/pnpm/kilo.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "@kilocode/cli"},
      .runtime = {"node"},
      .config = config,
      .model = {{{"model"}}, true},
      .overrides = {"KILO_CONFIG", "KILO_CONFIG_CONTENT", "KILO_CONFIG_DIR", "KILO_MODEL"},
      .writer = {{.kind = FileEdit::Kind::json_merge,
                  .file = config,
                  .json = R"({"$schema": "https://app.kilo.ai/config.json", "model": "ov/{short_model}",
                              "provider": {"ov": {"npm": "@ai-sdk/openai-compatible", "name": "OV",
                                  "options": {"baseURL": "{base}", "apiKey": "{key}"},
                                  "models": {"{short_model}": {"name": "{short_model}"}}}}})"}},
      .files = {config},
      // The ask agent may neither write nor edit files.
      .verify = VerifyRun{.args = {"run", "--agent", "ask", "{prompt}"},
                          .quiet_env = {{"KILO_DISABLE_AUTOUPDATE", "1"},
                                        {"KILO_DISABLE_MODELS_FETCH", "1"},
                                        {"KILO_DISABLE_LSP_DOWNLOAD", "1"},
                                        {"KILO_DISABLE_SHARE", "1"},
                                        {"KILO_TELEMETRY_LEVEL", "off"}},
                          .secret_files = {".config/kilo/kilo.json", ".config/kilo/opencode.json",
                                           ".config/kilo/config.json"}},
      // The form of the tool it grew from, checked in its own schema.
      .mcp = mcp_forms::local_or_remote(config),
      .shelf = {.description = "开源终端编程智能体（OpenCode 一脉），多种模式，自由切换各家模型。",
                .offered_model = "gpt-5.5",
                .model_group = "mix"},
  };
}

}  // namespace orvane
