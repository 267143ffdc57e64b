#include "catalogue/tool_record.h"

namespace orvane {

// Pi keeps providers in models.json and the startup choice in settings.json, both under ~/.pi/agent; its
// auth.json (sign-ins) is never touched. Claude models over the Anthropic Messages API, which takes the
// base without /v1. Pi reads "$NAME" and "!command" in a key, so the key is written escaped.
ToolRecord piagent_record() {
  // models.json takes // comments and trailing commas; settings.json and mcp.json are strict JSON.
  constexpr FileAt models{.path = ".pi/agent/models.json", .json = json_edit::Dialect::jsonc};
  constexpr FileAt settings{.path = ".pi/agent/settings.json"};
  return {
      .id = "piagent",
      .name = "Pi",
      .category = "CLI Code",
      .default_model = "claude-sonnet-5",
      .command = "pi",
      .unix_paths = {"/opt/homebrew/bin/pi", "/usr/local/bin/pi", "~/.local/bin/pi", "~/.npm-global/bin/pi",
                     "~/.bun/bin/pi"},
      .windows_paths = {"%APPDATA%/npm/pi.cmd", "%LOCALAPPDATA%/pnpm/pi.exe",
                        "%USERPROFILE%/.bun/bin/pi.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "@earendil-works/pi-coding-agent"},
      .runtime = {"node", "22.19.0"},
      .config = models,
      .model = {{{"providers", "ov", "models", "[0]", "id"}}},
      .overrides = {"PI_CODING_AGENT_DIR"},
      .writer =
          {{.kind = FileEdit::Kind::json_merge,
            .file = models,
            .json =
                R"({"providers": {"ov": {"name": "OV", "baseUrl": "{base_root}", "api": "anthropic-messages",
                                                   "apiKey": "{key_literal}", "models": [{"id": "{model}"}]}}})"},
           {.kind = FileEdit::Kind::json_merge,
            .file = settings,
            .json = R"({"defaultProvider": "ov", "defaultModel": "{model}"})",
            .owner_only = false}},
      .files = {models, settings},
      // No tools: the model can only answer; no session is saved. The run's own project settings turn
      // the agent's retries off ("--approve" lets it read them, in the run's scratch folder only).
      .verify = VerifyRun{.args = {"--no-tools", "--no-session", "--approve", "--print", "{prompt}"},
                          .quiet_env = {{"PI_OFFLINE", "1"}, {"PI_SKIP_VERSION_CHECK", "1"}},
                          .secret_files = {".pi/agent/models.json"},
                          .work_files = {{".pi/settings.json", R"({"retry":{"enabled":false}})"}}},
      // What `pi mcp add` writes. Pi speaks stdio and streamable HTTP, and rejects SSE.
      .mcp = McpPlace{.file = {.path = ".pi/agent/mcp.json"}, .key = {"mcpServers"}, .sse = false},
      .shelf = {.description = "极简、可扩展的终端编程智能体，自定义模型接口写在 models.json。",
                .offered_model = "claude-sonnet-5",
                .model_group = "claude",
                .request_style = "anthropic"},
  };
}

}  // namespace orvane
