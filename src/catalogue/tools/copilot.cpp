#include "catalogue/tool_record.h"

namespace orvane {

// Copilot CLI's own providers (providers.json under ~/.copilot) need no GitHub sign-in. Our provider and
// our model go first in their lists; the user's own stay after them. GPT models over the Responses API,
// as the tool's help advises for them.
ToolRecord copilot_record() {
  constexpr FileAt providers{.path = ".copilot/providers.json"};
  // settings.json is read as JSON with comments and trailing commas; providers.json as strict JSON.
  constexpr FileAt settings{.path = ".copilot/settings.json", .json = json_edit::Dialect::jsonc};
  return {
      .id = "copilot",
      .name = "Copilot CLI",
      .category = "CLI Code",
      .default_model = "gpt-5.5",
      .command = "copilot",
      .unix_paths = {"/opt/homebrew/bin/copilot", "/usr/local/bin/copilot", "~/.local/bin/copilot",
                     "~/.npm-global/bin/copilot", "~/.bun/bin/copilot"},
      .windows_paths = {"%APPDATA%/npm/copilot.cmd", "%LOCALAPPDATA%/Microsoft/WinGet/Links/copilot.exe",
                        "%LOCALAPPDATA%/pnpm/copilot.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "@github/copilot"},
      .runtime = {"node"},
      .config = providers,
      .model = {{{"models", "[0]", "id"}}},
      .overrides = {"COPILOT_PROVIDER_BASE_URL", "COPILOT_PROVIDER_TYPE", "COPILOT_PROVIDER_API_KEY",
                    "COPILOT_PROVIDER_BEARER_TOKEN", "COPILOT_PROVIDER_WIRE_API", "COPILOT_MODEL",
                    "COPILOT_PROVIDERS_CONFIG"},
      .writer =
          {{.kind = FileEdit::Kind::json_entries,
            .file = providers,
            .json = R"({"providers": [{"name": "ov", "type": "openai", "baseUrl": "{base}", "apiKey": "{key}",
                                              "wireApi": "responses"}],
                              "models": [{"id": "{model}", "provider": "ov"}]})",
            .lists = {{{"providers"}, "name"}, {{"models"}, "provider"}}},
           {.kind = FileEdit::Kind::json_merge,
            .file = settings,
            .json = R"({"model": "ov/{model}"})",
            .owner_only = false}},
      .files = {providers, settings},
      // No tools at all: the model can only answer.
      .verify = VerifyRun{.args = {"-p", "{prompt}", "-s", "--no-auto-update",
                                   "--available-tools=", "--disable-builtin-mcps", "--no-custom-instructions",
                                   "--disable-client-telemetry"},
                          .secret_files = {".copilot/providers.json"}},
      // What `copilot mcp add` writes: every tool of the server allowed.
      .mcp = McpPlace{.file = {.path = ".copilot/mcp-config.json"},
                      .key = {"mcpServers"},
                      .stdio_type = "local",
                      .http_type = "http",
                      .sse_type = "sse",
                      .extra = R"({"tools": ["*"]})"},
      .shelf = {.description = "GitHub 出品的终端编程助手；接自己的模型接口时无需 GitHub 账号。",
                .offered_model = "gpt-5.5",
                .model_group = "gpt"},
  };
}

}  // namespace orvane
