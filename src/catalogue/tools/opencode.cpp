#include "catalogue/tool_record.h"
#include "catalogue/tools/mcp_forms.h"
#include "catalogue/tools/override_families.h"

namespace orvane {

// A custom provider merged into OpenCode's own file in its folder under $XDG_CONFIG_HOME (~/.config) on
// every system. OpenCode reads config.json, opencode.json and opencode.jsonc there, each later one over
// the earlier, as JSON with comments and trailing commas, and creates opencode.jsonc on its first start
// (opencode-ai 1.19.5): the first there of opencode.jsonc, opencode.json and config.json is edited, else
// opencode.json is created.
ToolRecord opencode_record() {
  constexpr FileAt config{.base = FileAt::Base::xdg_config,
                          .path = "opencode/opencode.json",
                          .or_present = {"opencode/opencode.jsonc", "opencode/opencode.json", "opencode/config.json"},
                          .json = json_edit::Dialect::jsonc};
  return {
      .id = "opencode",
      .name = "OpenCode",
      .category = "CLI Code",
      .default_model = "openai/gpt-5.5",
      .command = "opencode",
      .unix_paths = {"/opt/homebrew/bin/opencode", "~/.local/bin/opencode", "~/.npm-global/bin/opencode",
                     "~/.bun/bin/opencode", "/usr/local/bin/opencode", "~/.opencode/bin/opencode"},
      .windows_paths = {"%APPDATA%/npm/opencode.cmd", "%LOCALAPPDATA%/Programs/opencode/opencode.exe",
                        "%USERPROFILE%/scoop/shims/opencode.exe", "%USERPROFILE%/.bun/bin/opencode.exe",
                        "%USERPROFILE%/.opencode/bin/opencode.exe", "%LOCALAPPDATA%/pnpm/opencode.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "opencode-ai"},
      // opencode-ai 1.19.5 states no engines.node (its bin is a native program): no least version.
      .runtime = {"node"},
      .config = config,
      .checks = {{.kind = SettingCheck::Kind::stale_members,
                  .path = {"defaultProvider", "defaultModel"},
                  .title = " 配置含已失效的旧字段",
                  .detail = "opencode 不认识 defaultProvider / defaultModel，启动会报 Unrecognized "
                            "keys。请重置后回工具卡片重新接入（新版会写成正确的 model: ov/… 格式）。"}},
      .model = {{{"model"}}, true},
      .overrides = override_families::openai,
      // The two members of an older form, which the diagnosis reports, go with every write.
      .writer = {{.kind = FileEdit::Kind::json_merge,
                  .file = config,
                  .json = R"({"$schema": "https://opencode.ai/config.json", "model": "ov/{short_model}",
                              "provider": {"ov": {"npm": "@ai-sdk/openai-compatible", "name": "OV",
                                  "options": {"baseURL": "{base}", "apiKey": "{key}"},
                                  "models": {"{short_model}": {"name": "{short_model}"}}}}})",
                  .remove = {"defaultProvider", "defaultModel"}}},
      .files = {config},
      // The plan agent may not edit files.
      // No setting ends its retries: the error log on stderr names each failure as it comes. A title of
      // its own saves the request that would name the session.
      .verify = VerifyRun{.args = {"run", "--agent", "plan", "--print-logs", "--log-level", "ERROR", "--title",
                                   "Orvane 验证", "{prompt}"},
                          .quiet_env = {{"OPENCODE_DISABLE_AUTOUPDATE", "1"},
                                        {"OPENCODE_DISABLE_MODELS_FETCH", "1"},
                                        {"OPENCODE_DISABLE_LSP_DOWNLOAD", "1"}},
                          .secret_files = {".config/opencode/opencode.json"}},
      // What `opencode mcp add` writes.
      .mcp = mcp_forms::local_or_remote(config),
      .shelf = {.description = "开源多模型终端编程助手，自由切换各家模型。",
                .offered_model = "gpt-5.5",
                .model_group = "mix"},
  };
}

}  // namespace orvane
