#include "catalogue/tool_record.h"

namespace orvane {

// Cline's command line keeps its providers in ~/.cline/data/settings/providers.json. An entry without
// updatedAt is ignored without a word, so every write stamps it.
ToolRecord cline_record() {
  constexpr FileAt providers{.path = ".cline/data/settings/providers.json"};
  return {
      .id = "cline",
      .name = "Cline CLI",
      .category = "CLI Code",
      .default_model = "gpt-5.5",
      .command = "cline",
      .unix_paths = {"/opt/homebrew/bin/cline", "/usr/local/bin/cline", "~/.local/bin/cline",
                     "~/.npm-global/bin/cline", "~/.bun/bin/cline"},
      .windows_paths = {"%APPDATA%/npm/cline.cmd", "%LOCALAPPDATA%/pnpm/cline.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "cline"},
      .runtime = {"node"},
      .config = providers,
      .model = {{{"providers", "openai-compatible", "settings", "model"}}},
      .overrides = {"CLINE_DIR", "CLINE_DATA_DIR"},
      .writer = {{.kind = FileEdit::Kind::json_merge,
                  .file = providers,
                  .json = R"({"version": 1, "lastUsedProvider": "openai-compatible",
                              "providers": {"openai-compatible": {
                                  "settings": {"provider": "openai-compatible", "apiKey": "{key}", "model": "{model}",
                                               "baseUrl": "{base}"},
                                  "updatedAt": "{now}", "tokenSource": "manual"}}})"}},
      .files = {providers},
      // A bare prompt runs with every tool approved; plan mode without auto-approval only answers.
      .verify = VerifyRun{.args = {"--plan", "--auto-approve", "false", "{prompt}"},
                          .secret_files = {".cline/data/settings/providers.json"}},
      // The flat entries Cline reads beside the ones `cline mcp add` nests under "transport"; an address
      // without a type is SSE.
      .mcp = McpPlace{.file = {.path = ".cline/data/settings/cline_mcp_settings.json"},
                      .key = {"mcpServers"},
                      .stdio_type = "stdio",
                      .http_type = "streamableHttp",
                      .sse_type = "sse",
                      .untyped_url = "sse",
                      .nested = "transport"},
      .shelf = {.description = "Cline 的命令行版，终端里规划、改代码、跑命令。",
                .offered_model = "gpt-5.5",
                .model_group = "mix"},
  };
}

}  // namespace orvane
