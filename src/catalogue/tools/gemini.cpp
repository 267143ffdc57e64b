#include "catalogue/tool_record.h"
#include "catalogue/tools/override_families.h"

namespace orvane {

// Gemini CLI appends its own API paths to GOOGLE_GEMINI_BASE_URL, so it gets the root without "/v1". It
// ignores a string `model` and wants the auth type chosen before it runs headless; `baseUrl` is not read
// by Gemini itself but marks the route for the status scan.
ToolRecord gemini_record() {
  constexpr FileAt env{.path = ".gemini/.env"};
  // Read with comments stripped; a trailing comma stops the tool.
  constexpr FileAt settings{.path = ".gemini/settings.json", .json = json_edit::Dialect::comments};
  return {
      .id = "gemini",
      .name = "Gemini CLI",
      .category = "CLI Code",
      .default_model = "google/gemini-3.5-flash",
      .command = "gemini",
      .unix_paths = {"/opt/homebrew/bin/gemini", "/usr/local/bin/gemini", "~/.local/bin/gemini",
                     "~/.npm-global/bin/gemini", "~/.bun/bin/gemini", "~/.cargo/bin/gemini"},
      .windows_paths = {"%APPDATA%/npm/gemini.cmd", "%USERPROFILE%/.local/bin/gemini.exe",
                        "%USERPROFILE%/.bun/bin/gemini.exe", "%LOCALAPPDATA%/pnpm/gemini.exe",
                        "%USERPROFILE%/scoop/shims/gemini.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "@google/gemini-cli"},
      // engines.node of @google/gemini-cli 0.72.0: ">=20"
      .runtime = {"node", "20"},
      .config = settings,
      // Written earlier as a plain string, now as an object with a name.
      .model = {{{"model"}, {"model", "name"}}},
      .official_api = "gemini",
      .overrides = override_families::gemini,
      .writer = {{.kind = FileEdit::Kind::env_set,
                  .file = env,
                  .values = {{{"GEMINI_API_KEY"}, "{key}"}, {{"GOOGLE_GEMINI_BASE_URL"}, "{base_root}"}}},
                 {.kind = FileEdit::Kind::json_merge,
                  .file = settings,
                  .json = R"({"model": {"name": "{model}"},
                              "security": {"auth": {"selectedType": "gemini-api-key"}},
                              "baseUrl": "{base_root}"})",
                  .owner_only = false}},
      .files = {env, settings},
      // Gemini CLI reads its .env file only in trusted folders.
      .launch = {.exports = {.kind = LaunchExports::Kind::env_file,
                             .file = env,
                             .names = {"GEMINI_API_KEY", "GOOGLE_GEMINI_BASE_URL"}}},
      // Plan mode is the read-only mode. The system settings file switches the update check and the
      // usage statistics off.
      // A system settings file counts only when root owns it and every folder above it, so the run's
      // settings are the working folder's own, which count in a trusted folder (the variable: set by
      // --skip-trust too, but only after the settings are read). maxAttempts 1: no retry of a failure.
      .verify = VerifyRun{.args = {"--skip-trust", "--approval-mode", "plan", "-p", "{prompt}"},
                          .quiet_env = {{"GEMINI_TELEMETRY_ENABLED", "false"}, {"GEMINI_CLI_TRUST_WORKSPACE", "true"}},
                          .secret_files = {".gemini/.env", ".gemini/settings.json"},
                          .work_files = {{".gemini/settings.json",
                                          R"({"general":{"enableAutoUpdate":false,"enableAutoUpdateNotification":false,)"
                                          R"("maxAttempts":1,"retryFetchErrors":false},)"
                                          R"("privacy":{"usageStatisticsEnabled":false}})"}}},
      // What `gemini mcp add --scope user` writes; an address without a type is SSE.
      .mcp = McpPlace{.file = settings, .key = {"mcpServers"}, .http_type = "http", .sse_type = "sse", .untyped_url = "sse"},
      .shelf = {.description = "Google 官方命令行助手，超长上下文，适合大仓库通读。",
                .offered_model = "gemini-3.5-flash",
                .model_group = "gemini"},
  };
}

}  // namespace orvane
