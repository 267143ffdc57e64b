#include "catalogue/tool_record.h"
#include "catalogue/tools/override_families.h"

namespace orvane {

ToolRecord qwencode_record() {
  constexpr FileAt env{.path = ".qwen/.env"};
  // Read with comments stripped; a trailing comma stops the tool.
  constexpr FileAt settings{.path = ".qwen/settings.json", .json = json_edit::Dialect::comments};
  return {
      .id = "qwencode",
      .name = "Qwen Code",
      .category = "CLI Code",
      .default_model = "openai/gpt-5.5",
      .command = "qwen",
      .unix_paths = {"/opt/homebrew/bin/qwen", "~/.local/bin/qwen", "~/.npm-global/bin/qwen", "~/.bun/bin/qwen",
                     "/usr/local/bin/qwen", "~/.cargo/bin/qwen"},
      .windows_paths = {"%APPDATA%/npm/qwen.cmd", "%USERPROFILE%/.local/bin/qwen.exe",
                        "%USERPROFILE%/.bun/bin/qwen.exe", "%LOCALAPPDATA%/pnpm/qwen.exe",
                        "%USERPROFILE%/scoop/shims/qwen.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "@qwen-code/qwen-code"},
      // engines.node of @qwen-code/qwen-code 0.24.4: ">=22.0.0"
      .runtime = {"node", "22.0"},
      .config = settings,
      .model = {{{"model", "name"}}},
      .official_api = "dashscope",
      .overrides = override_families::openai,
      .writer = {{.kind = FileEdit::Kind::env_set,
                  .file = env,
                  .values = {{{"OPENAI_API_KEY"}, "{key}"},
                             {{"OPENAI_BASE_URL"}, "{base}"},
                             {{"OPENAI_MODEL"}, "{model}"}}},
                 {.kind = FileEdit::Kind::json_merge,
                  .file = settings,
                  .json = R"({"security": {"auth": {"selectedType": "openai"}}, "model": {"name": "{model}"},
                              "env": {"OPENAI_API_KEY": "{key}", "OPENAI_BASE_URL": "{base}",
                                      "OPENAI_MODEL": "{model}"}})"}},
      .files = {env, settings},
      // maxRetries 0 ends the client's own retries; the stream's (7 attempts) cannot be set and print
      // nothing, but each failed request goes to the request log at once.
      .verify = VerifyRun{
          .args = {"--approval-mode", "plan", "--openai-logging", "--openai-logging-dir", "{log_dir}", "-p",
                   "{prompt}"},
          .quiet_env = {{"QWEN_TELEMETRY_ENABLED", "false"}},
          .secret_files = {".qwen/.env", ".qwen/settings.json"},
          .settings_var = "QWEN_CODE_SYSTEM_SETTINGS_PATH",
          .settings_json = R"({"general":{"enableAutoUpdate":false,"disableAutoUpdate":true,"disableUpdateNag":true},)"
                           R"("privacy":{"usageStatisticsEnabled":false},"model":{"generationConfig":{"maxRetries":0}}})"},
      // What `qwen mcp add --scope user` writes: streamable HTTP at "httpUrl", SSE at "url".
      .mcp = McpPlace{.file = settings, .key = {"mcpServers"}, .http_url_key = "httpUrl", .untyped_url = "sse"},
      .shelf = {.description = "阿里通义千问命令行编程工具，中文友好。",
                .offered_model = "qwen3.5-plus",
                .model_group = "qwen"},
  };
}

}  // namespace orvane
