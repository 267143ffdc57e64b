#include "catalogue/tool_record.h"

namespace orvane {

// Kimi Code reads config.toml under ~/.kimi-code: a provider, a model alias that names the provider and
// the model, and the alias as the default. The alias needs a context size or the tool stops at start.
// Chat Completions, which both the relay (for every model family it serves) and Moonshot's open platform
// speak, so the two routes share one writer.
ToolRecord kimicode_record() {
  constexpr FileAt config{.path = ".kimi-code/config.toml"};
  return {
      .id = "kimicode",
      .name = "Kimi Code",
      .category = "CLI Code",
      .default_model = "kimi-k3",
      .command = "kimi",
      .unix_paths = {"/opt/homebrew/bin/kimi", "/usr/local/bin/kimi", "~/.local/bin/kimi",
                     "~/.kimi-code/bin/kimi", "~/.npm-global/bin/kimi", "~/.bun/bin/kimi"},
      .windows_paths = {"%USERPROFILE%/.kimi-code/bin/kimi.exe", "%APPDATA%/npm/kimi.cmd",
                        "%LOCALAPPDATA%/pnpm/kimi.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "@moonshot-ai/kimi-code"},
      .runtime = {"node", "22.19.0"},
      .config = config,
      .config_format = ConfigFormat::toml,
      .model = {{{"models", "ov", "model"}}},
      .official_api = "moonshot",
      .overrides = {"KIMI_MODEL_NAME", "KIMI_MODEL_API_KEY", "KIMI_MODEL_BASE_URL",
                    "KIMI_MODEL_PROVIDER_TYPE", "KIMI_CODE_HOME"},
      .writer = {{.kind = FileEdit::Kind::toml_set,
                  .file = config,
                  .values = {{{"default_model"}, "ov"},
                             {{"telemetry"}, {}, false},
                             {{"providers", "ov", "type"}, "openai"},
                             {{"providers", "ov", "base_url"}, "{base}"},
                             {{"providers", "ov", "api_key"}, "{key}"},
                             {{"models", "ov", "provider"}, "ov"},
                             {{"models", "ov", "model"}, "{model}"},
                             {{"models", "ov", "max_context_size"}, {}, {}, 200000}}}},
      .files = {config},
      // A prompt run approves every tool by itself, so it runs as an agent that has none.
      .verify = VerifyRun{.args = {"--agent-file", "{run_file}", "-p", "{prompt}"},
                          .quiet_env = {{"KIMI_DISABLE_TELEMETRY", "1"}, {"KIMI_CODE_NO_AUTO_UPDATE", "1"}},
                          .secret_files = {".kimi-code/config.toml"},
                          .run_file_name = "answer-only.md",
                          .run_file_text =
                              "---\nname: answer-only\ndescription: Answers without tools.\ntools: []\n---\n"
                              "Answer the user's message directly.\n",
                          // Its loop control: one attempt per step, so a failed request is not sent again.
                          .retry_env = {{"KIMI_LOOP_MAX_ATTEMPTS_PER_STEP", "1"}}},
      // Kimi Code's user-level mcp.json, in the form its own store writes: "transport" names the kind.
      .mcp = McpPlace{.file = {.path = ".kimi-code/mcp.json"},
                      .key = {"mcpServers"},
                      .stdio_type = "stdio",
                      .http_type = "http",
                      .sse_type = "sse",
                      .type_key = "transport"},
      .shelf = {.description = "月之暗面出品的终端编程智能体，可接中转或 Kimi 开放平台的密钥。",
                .offered_model = "gpt-5.5",
                .model_group = "mix",
                .raster_logo = true},
  };
}

}  // namespace orvane
