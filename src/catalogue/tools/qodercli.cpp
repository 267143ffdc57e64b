#include "catalogue/tool_record.h"

namespace orvane {

// Qoder CLI takes custom models from modelConfigs.customModels in ~/.qoder/settings.json, chosen by their
// key. It answers nothing, custom model or not, until the user has signed in to Qoder.
ToolRecord qodercli_record() {
  // Read with comments stripped; a trailing comma stops the tool.
  constexpr FileAt settings{.path = ".qoder/settings.json", .json = json_edit::Dialect::comments};
  return {
      .id = "qodercli",
      .name = "Qoder CLI",
      .category = "CLI Code",
      .default_model = "gpt-5.5",
      .command = "qodercli",
      .unix_paths = {"/opt/homebrew/bin/qodercli", "/usr/local/bin/qodercli", "~/.local/bin/qodercli",
                     "~/.npm-global/bin/qodercli", "~/.bun/bin/qodercli"},
      .windows_paths = {"%APPDATA%/npm/qodercli.cmd", "%LOCALAPPDATA%/pnpm/qodercli.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "@qoder-ai/qodercli"},
      .runtime = {"node", "20.0.0"},
      .config = settings,
      .model = {{{"modelConfigs", "customModels", "[0]", "model"}}},
      .overrides = {"QODER_MODEL", "QODER_CONFIG_DIR", "QODER_CLI_HOME", "QODER_CONFIG_DIR_NAME"},
      .writer =
          {{.kind = FileEdit::Kind::json_entries,
            .file = settings,
            .json =
                R"({"modelConfigs": {"customModels": [{"key": "ov", "displayName": "OV {model}", "provider": "ov",
                                                                 "model": "{model}", "baseURL": "{base}", "apiKey": "{key}",
                                                                 "format": "openai"}]}})",
            .lists = {{{"modelConfigs", "customModels"}, "key"}}}},
      .files = {settings},
      .launch = {.args = "-m ov"},
      // No built-in tools and no saved session.
      .verify =
          VerifyRun{.args = {"-m", "ov", "--tools=", "--no-session-persistence", "-p", "{prompt}"},
                    .secret_files = {".qoder/settings.json"},
                    .login_reason =
                        "Qoder CLI 需要先登录 Qoder 账号：在终端运行 qodercli，输入 /login 登录后再验证"},
      // What `qodercli mcp add --scope user` writes.
      .mcp = McpPlace{.file = settings, .key = {"mcpServers"}, .http_type = "http", .sse_type = "sse"},
      .shelf = {.description = "阿里 Qoder 的命令行版，可添加自定义模型；使用前须登录 Qoder 账号。",
                .offered_model = "gpt-5.5",
                .model_group = "mix",
                .notice = "Qoder CLI 即使用自定义模型，也要先登录 Qoder 账号（运行 qodercli 后输入 "
                          "/login）；未登录时请求不会发到中转。"},
  };
}

}  // namespace orvane
