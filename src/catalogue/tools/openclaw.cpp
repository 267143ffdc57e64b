/*
 * Builds the catalogue record for an npm-installed agent configured through one JSON file. The
 * writer merges a provider named ov with the openai-completions interface and a one-entry model
 * list, then points agents.defaults.model.primary at ov/{short_model}. The setting check reads
 * models.providers.ov.api back and reports any other value, since the wrong interface type keeps
 * relayed models from answering.
 */
#include "catalogue/tool_record.h"
#include "catalogue/tools/override_families.h"

namespace orvane {

ToolRecord openclaw_record() {
  // Shared by config, writer and files; the verify run names the same path again as text, so both
  // have to change together.
  constexpr FileAt config{.path = ".openclaw/openclaw.json"};
  // The models entry takes {short_model} for both id and name, so the ov/{short_model} written to
  // primary names an entry that exists under the ov provider. The version is read with the bare
  // word version, not a --version flag, and the verify run adds --local to its agent call.
  return {
      .id = "openclaw",
      .name = "OpenClaw",
      .category = "Agents",
      .default_model = "anthropic/claude-sonnet-4.6",
      .command = "openclaw",
      .unix_paths = {"/opt/homebrew/bin/openclaw", "~/.local/bin/openclaw", "~/.npm-global/bin/openclaw",
                     "~/.bun/bin/openclaw", "/usr/local/bin/openclaw", "~/.cargo/bin/openclaw"},
      .windows_paths = {"%APPDATA%/npm/openclaw.cmd", "%LOCALAPPDATA%/OpenClaw/bin/openclaw.exe",
                        "%USERPROFILE%/scoop/shims/openclaw.exe", "%LOCALAPPDATA%/pnpm/openclaw.exe",
                        "%USERPROFILE%/.local/bin/openclaw.exe"},
      .version_argument = "version",
      .install = {Install::Kind::npm, "openclaw"},
      // An older Node.js makes it exit at start.
      // engines.node of openclaw 2026.9.6: ">=24.16.0 <25 || >=26.1.0"
      .runtime = {"node", "24.16"},
      .config = config,
      .checks = {{.kind = SettingCheck::Kind::expected_text,
                  .path = {"models", "providers", "ov", "api"},
                  .expected = "openai-completions",
                  .title = " 配置的接口类型不对",
                  .detail = "OpenClaw 的 provider api 应为 openai-completions，当前是「{found}」，"
                            "会导致中转模型调不通。请重置后重新接入。"}},
      .model = {{{"agents", "defaults", "model", "primary"}}, true},
      .overrides = override_families::openai,
      .writer = {{.kind = FileEdit::Kind::json_merge,
                  .file = config,
                  .json = R"({"models": {"providers": {"ov": {"baseUrl": "{base}", "apiKey": "{key}",
                                  "api": "openai-completions",
                                  "models": [{"id": "{short_model}", "name": "{short_model}"}]}}},
                              "agents": {"defaults": {"model": {"primary": "ov/{short_model}",
                                                                "fallbacks": []}}}})"}},
      .files = {config},
      .launch = {.args = "chat"},
      .verify = VerifyRun{.args = {"agent", "--local", "--message", "{prompt}"},
                          .secret_files = {".openclaw/openclaw.json"}},
      .shelf = {.description = "开源自治编程智能体，自己拆任务、连续多步完成开发。",
                .offered_model = "claude-sonnet-5",
                .model_group = "mix"},
  };
}

}  // namespace orvane
