/*
 * Describes Codex CLI as one catalogue entry: where to find and how to install the binary, which
 * files hold its settings, how to point it at the relay, and how to test it and add MCP servers.
 * The writer lists two edits: it merges the key into auth.json, then sets the model and an "ov"
 * provider table in config.toml and drops openai_base_url. codexdesktop_record copies the runtime,
 * config, model path, overrides, writer and files from this record, so changes to those fields
 * reach the desktop entry too.
 */
#include "catalogue/tool_record.h"
#include "catalogue/tools/override_families.h"

namespace orvane {

// The command-line tool; the desktop app shares its files (codexdesktop.cpp).
ToolRecord codex_record() {
  // Holds only the key; it appears in files and in the verification's secret_files alongside
  // config.toml.
  constexpr FileAt auth{.path = ".codex/auth.json"};
  // One file serves three roles: the model is read from its top-level "model" key, the writer sets
  // the ov provider there, and MCP servers go into its mcp_servers tables.
  constexpr FileAt config{.path = ".codex/config.toml"};
  // Entries with an empty string slot and a bool carry booleans, so requires_openai_auth and
  // supports_websockets are written as TOML true and false, not strings. owner_only false is set
  // only on the config.toml edit; the auth.json edit leaves it at its default. provider_key names
  // the same model_provider key that the writer sets to ov.
  return {
      .id = "codex",
      .name = "Codex CLI",
      .category = "CLI Code",
      .default_model = "openai/gpt-5.5",
      .command = "codex",
      .unix_paths = {"/opt/homebrew/bin/codex", "/usr/local/bin/codex", "~/.local/bin/codex",
                     "~/.npm-global/bin/codex", "~/.bun/bin/codex", "~/.cargo/bin/codex"},
      .windows_paths = {"%APPDATA%/npm/codex.cmd", "%USERPROFILE%/scoop/shims/codex.exe",
                        "%USERPROFILE%/.bun/bin/codex.exe", "%USERPROFILE%/.local/bin/codex.exe",
                        "%LOCALAPPDATA%/pnpm/codex.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "@openai/codex"},
      // engines.node of @openai/codex 0.177.3: ">=16"
      .runtime = {"node", "16"},
      .config = config,
      .config_format = ConfigFormat::toml,
      .model = {{{"model"}}},
      .official_api = "openai",
      .overrides = override_families::openai,
      .writer = {{.kind = FileEdit::Kind::json_merge, .file = auth, .json = R"({"OPENAI_API_KEY": "{key}"})"},
                 {.kind = FileEdit::Kind::toml_set,
                  .file = config,
                  .values = {{{"model"}, "{model}"},
                             {{"model_provider"}, "ov"},
                             {{"model_providers", "ov", "name"}, "OV"},
                             {{"model_providers", "ov", "base_url"}, "{base}"},
                             {{"model_providers", "ov", "wire_api"}, "responses"},
                             {{"model_providers", "ov", "requires_openai_auth"}, {}, true},
                             {{"model_providers", "ov", "supports_websockets"}, {}, false}},
                  .remove = {"openai_base_url"},
                  .owner_only = false}},
      .files = {auth, config},
      .verify = VerifyRun{.args = {"exec", "--skip-git-repo-check", "--sandbox", "read-only", "--ephemeral",
                                   "--color", "never", "-c", "check_for_update_on_startup=false", "-c",
                                   "analytics.enabled=false", "{prompt}"},
                          .secret_files = {".codex/auth.json", ".codex/config.toml"},
                          // Per provider: a built-in provider (none named) keeps its own.
                          .retry_args = {"-c", "model_providers.{provider}.request_max_retries=0", "-c",
                                         "model_providers.{provider}.stream_max_retries=0"},
                          .provider_key = {"model_provider"}},
      // What `codex mcp add` writes; remote servers are streamable HTTP only.
      .mcp = McpPlace{.kind = McpPlace::Kind::toml_tables,
                      .file = config,
                      .key = {"mcp_servers"},
                      .sse = false,
                      .headers_key = "http_headers"},
      .shelf = {.description = "OpenAI 官方命令行编程助手，在终端里对话写码、跑命令。",
                .offered_model = "gpt-5.5",
                .model_group = "gpt"},
  };
}

}  // namespace orvane
