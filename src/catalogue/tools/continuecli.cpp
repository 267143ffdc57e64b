#include "catalogue/tool_record.h"

namespace orvane {

// Continue's command line reads ~/.continue/config.yaml, which the editor extension shares. Our model goes
// first in its models list under the name the editors' tutorials use, so either one replaces the other.
ToolRecord continuecli_record() {
  constexpr FileAt config{.path = ".continue/config.yaml"};
  return {
      .id = "continuecli",
      .name = "Continue CLI",
      .category = "CLI Code",
      .default_model = "gpt-5.5",
      .command = "cn",
      .unix_paths = {"/opt/homebrew/bin/cn", "/usr/local/bin/cn", "~/.local/bin/cn", "~/.npm-global/bin/cn",
                     "~/.bun/bin/cn"},
      .windows_paths = {"%APPDATA%/npm/cn.cmd", "%LOCALAPPDATA%/pnpm/cn.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "@continuedev/cli"},
      .runtime = {"node"},
      .config = config,
      .config_format = ConfigFormat::yaml,
      .model = {{{"models", "[0]", "model"}}},
      .overrides = {"CONTINUE_GLOBAL_DIR"},
      .writer = {{.kind = FileEdit::Kind::yaml_entries,
                  .file = config,
                  .json = R"({"models": [{"name": "澄岚中转", "provider": "openai", "model": "{model}",
                                          "apiBase": "{base}", "apiKey": "{key}", "roles": ["chat", "edit", "apply"]}]})",
                  .lists = {{{"models"}, "name"}},
                  .defaults = R"({"name": "Local Config", "version": "1.0.0", "schema": "v1"})"}},
      .files = {config},
      // Plan mode: read-only tools.
      .verify = VerifyRun{.args = {"--readonly", "-p", "{prompt}"},
                          .quiet_env = {{"CONTINUE_METRICS_ENABLED", "0"}},
                          .secret_files = {".continue/config.yaml"}},
      // A list of named entries in config.yaml; headers go with the request options. An address without a
      // type is tried as streamable HTTP, then as SSE.
      .mcp = McpPlace{.kind = McpPlace::Kind::yaml_list,
                      .file = config,
                      .key = {"mcpServers"},
                      .headers_key = "requestOptions.headers",
                      .http_type = "streamable-http",
                      .sse_type = "sse"},
      .shelf = {.description = "Continue 的命令行版（cn），与编辑器插件共用同一份配置。",
                .offered_model = "gpt-5.5",
                .model_group = "mix"},
  };
}

}  // namespace orvane
