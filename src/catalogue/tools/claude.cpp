/*
 * Describes Claude Code. The relay is set in two JSON files under the home folder: the settings
 * file takes the model and the variables that point it at the relay, and the state file takes the
 * onboarding flag and the MCP servers. The launch script exports the variables from the settings
 * file, and the verification run has its tools, session file, telemetry and retries turned off.
 */
#include "catalogue/tool_record.h"
#include "catalogue/tools/override_families.h"

namespace orvane {

// Node 18.0 is the least runtime version. When the configuration names no model,
// "anthropic/claude-sonnet-4.6" is reported.
ToolRecord claude_record() {
  // This is the main configuration file. The status scan reads the model at env.ANTHROPIC_MODEL in
  // it, and the launch script exports its variables.
  constexpr FileAt settings{.path = ".claude/settings.json"};
  // This state file is merged only on a best-effort basis and keeps its usual permissions. It also
  // holds the mcpServers map that Orvane edits.
  constexpr FileAt state{.path = ".claude.json"};
  return {
      .id = "claude",
      .name = "Claude Code",
      .category = "CLI Code",
      .default_model = "anthropic/claude-sonnet-4.6",
      .command = "claude",
      .unix_paths = {"/opt/homebrew/bin/claude", "/usr/local/bin/claude", "~/.local/bin/claude",
                     "~/.npm-global/bin/claude", "~/.bun/bin/claude", "~/.cargo/bin/claude"},
      .windows_paths = {"%USERPROFILE%/.local/bin/claude.exe", "%APPDATA%/npm/claude.cmd",
                        "%USERPROFILE%/.bun/bin/claude.exe", "%LOCALAPPDATA%/Microsoft/WinGet/Links/claude.exe",
                        "%LOCALAPPDATA%/pnpm/claude.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "@anthropic-ai/claude-code"},
      // engines.node of @anthropic-ai/claude-code 2.1.349: ">=18.0.0"
      .runtime = {"node", "18.0"},
      .config = settings,
      .model = {{{"env", "ANTHROPIC_MODEL"}}},
      .official_api = "anthropic",
      .overrides = override_families::anthropic,
      .writer = {{.kind = FileEdit::Kind::json_merge,
                  .file = settings,
                  .json = R"({"model": "{model}", "env": {
                      "ANTHROPIC_BASE_URL": "{base_root}", "ANTHROPIC_AUTH_TOKEN": "{key}",
                      "ANTHROPIC_MODEL": "{model}", "ANTHROPIC_DEFAULT_OPUS_MODEL": "{model}",
                      "ANTHROPIC_DEFAULT_SONNET_MODEL": "{model}",
                      "ANTHROPIC_DEFAULT_HAIKU_MODEL": "claude-haiku-4-5-20251001"}})"},
                 // Skipping onboarding is a convenience; the profile works without it.
                 {.kind = FileEdit::Kind::json_merge,
                  .file = state,
                  .json = R"({"hasCompletedOnboarding": true})",
                  .owner_only = false,
                  .best_effort = true}},
      .files = {settings, state},
      .launch = {.exports = {.kind = LaunchExports::Kind::claude_settings, .file = settings}},
      // No built-in tools, so nothing can be edited or run; no session file is left behind.
      .verify = VerifyRun{.args = {"-p", "{prompt}", "--tools", "", "--no-session-persistence"},
                          .quiet_env = {{"DISABLE_AUTOUPDATER", "1"},
                                        {"DISABLE_TELEMETRY", "1"},
                                        {"DISABLE_ERROR_REPORTING", "1"},
                                        {"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1"}},
                          .secret_files = {".claude/settings.json"},
                          // Without it a 401 or 429 is retried with back-off for minutes.
                          .retry_env = {{"CLAUDE_CODE_MAX_RETRIES", "0"}}},
      // What `claude mcp add --scope user` writes.
      .mcp = McpPlace{.file = state, .key = {"mcpServers"}, .stdio_type = "stdio", .http_type = "http", .sse_type = "sse"},
      .shelf = {.description = "Anthropic 官方终端编程助手，能通读整个项目、跨多文件改代码。",
                .offered_model = "claude-sonnet-5",
                .model_group = "claude",
                .request_style = "anthropic"},
  };
}

}  // namespace orvane
