#include "catalogue/tool_record.h"

namespace orvane {

// Our model entry in models.json, which WorkBuddy shares (workbuddy.cpp). Launching takes the first
// entry's model, so ours goes first and the launch names it.
ToolRecord codebuddy_record() {
  constexpr FileAt models{.path = ".codebuddy/models.json"};
  return {
      .id = "codebuddy",
      .name = "CodeBuddy Code",
      .category = "CLI Code",
      .default_model = "gpt-5.5",
      .command = "codebuddy",
      .unix_paths = {"/opt/homebrew/bin/codebuddy", "~/.local/bin/codebuddy", "~/.npm-global/bin/codebuddy",
                     "~/.bun/bin/codebuddy", "/usr/local/bin/codebuddy"},
      .windows_paths = {"%APPDATA%/npm/codebuddy.cmd", "%USERPROFILE%/.local/bin/codebuddy.exe",
                        "%LOCALAPPDATA%/pnpm/codebuddy.cmd", "%USERPROFILE%/.bun/bin/codebuddy.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "@tencent-ai/codebuddy-code"},
      // The public npm registry answers 404 for @tencent-ai/codebuddy-code: no engines to read.
      .runtime = {"node"},
      .config = models,
      .model = {{{"models", "[0]", "id"}}},
      .overrides = {"CODEBUDDY_API_KEY", "CODEBUDDY_BASE_URL"},
      .writer = {{.kind = FileEdit::Kind::model_entry,
                  .file = models,
                  .json = R"({"id": "{model}", "name": "{model}", "vendor": "OpenAI", "apiKey": "{key}",
                              "url": "{base_no_slash}/chat/completions", "maxInputTokens": 128000,
                              "maxOutputTokens": 8192, "supportsToolCall": true})"}},
      .files = {models},
      .launch = {.model_flag = "--model"},
      .verify = VerifyRun{.args = {"-p", "{prompt}"}, .secret_files = {".codebuddy/models.json"}, .model_flag = "--model"},
      .shelf = {.description = "腾讯云官方命令行编程助手，支持自定义模型、可接中转。",
                .offered_model = "gpt-5.5",
                .model_group = "mix"},
  };
}

}  // namespace orvane
