#include "catalogue/tool_record.h"

namespace orvane {

// Droid takes custom models from customModels in ~/.factory/settings.json and needs no Factory sign-in
// while the session model is one of them. Its id is "custom:", the display name with blanks as "-", and
// the number of earlier entries of that name; ours goes first, so that number is 0. An entry with the
// relay's base URL is ours. Claude models over the Anthropic Messages API, which takes the base
// without /v1.
ToolRecord droid_record() {
  // Read with comments stripped; a trailing comma stops the tool.
  constexpr FileAt settings{.path = ".factory/settings.json", .json = json_edit::Dialect::comments};
  return {
      .id = "droid",
      .name = "Factory Droid",
      .category = "CLI Code",
      .default_model = "claude-sonnet-5",
      .command = "droid",
      .unix_paths = {"/opt/homebrew/bin/droid", "/usr/local/bin/droid", "~/.local/bin/droid",
                     "~/.npm-global/bin/droid", "~/.bun/bin/droid"},
      .windows_paths = {"%APPDATA%/npm/droid.cmd", "%USERPROFILE%/.local/bin/droid.exe",
                        "%LOCALAPPDATA%/pnpm/droid.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "@factory/cli"},
      .runtime = {"node", "20.0.0"},
      .config = settings,
      .model = {{{"customModels", "[0]", "model"}}},
      .writer =
          {{.kind = FileEdit::Kind::json_entries,
            .file = settings,
            .json =
                R"({"customModels": [{"model": "{model}", "displayName": "OV {model}", "baseUrl": "{base_root}",
                                                "apiKey": "{key}", "provider": "anthropic", "maxOutputTokens": 16384}],
                              "sessionDefaultSettings": {"model": "custom:OV-{model}-0"}})",
            .lists = {{{"customModels"}, "baseUrl"}}}},
      .files = {settings},
      // exec without an autonomy level is read-only.
      .verify = VerifyRun{.args = {"exec", "{prompt}"}, .secret_files = {".factory/settings.json"}},
      // What `droid mcp add` writes.
      .mcp = McpPlace{.file = {.path = ".factory/mcp.json"},
                      .key = {"mcpServers"},
                      .stdio_type = "stdio",
                      .http_type = "http",
                      .sse_type = "sse",
                      .extra = R"({"disabled": false})"},
      .shelf = {.description = "Factory 出品的终端编程智能体，支持自带模型（BYOK），无需 Factory 账号。",
                .offered_model = "claude-sonnet-5",
                .model_group = "claude",
                .request_style = "anthropic"},
  };
}

}  // namespace orvane
