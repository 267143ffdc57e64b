/*
 * Describes the Claude desktop app. Orvane writes one provider profile into the app's
 * configuration library and enters that profile in the library's index as the chosen one. The app
 * has no executable command, there is no Linux build, and it is installed from a download page.
 */
#include "catalogue/tool_record.h"
#include "catalogue/tools/override_families.h"

namespace orvane {

// A provider profile in the desktop app's configuration library, chosen in the library's index.
ToolRecord claudedesktop_record() {
  // The whole profile is rewritten on each write, and its key means it stays owner-only by
  // default.
  constexpr FileAt profile{.base = FileAt::Base::claude_library, .path = "orvane-relay.json"};
  // The index is listed in `files` as well, so it is recorded in the history before the profile is
  // entered in it.
  constexpr FileAt index{.base = FileAt::Base::claude_library, .path = "_meta.json"};
  // Only one model is written into inferenceModels, so the status scan reads it back at index [0].
  return {
      .id = "claudedesktop",
      .name = "Claude 桌面端",
      .category = "Desktop",
      .no_linux_build = true,
      .default_model = "claude-sonnet-4-6",
      .unix_paths = {"/Applications/Claude.app", "~/Applications/Claude.app"},
      .windows_paths = {"%LOCALAPPDATA%/AnthropicClaude/claude.exe", "%LOCALAPPDATA%/AnthropicClaude/*/claude.exe",
                        "%LOCALAPPDATA%/Programs/Claude/Claude.exe"},
      .install = {Install::Kind::page, "https://claude.ai/download"},
      .config = profile,
      .model = {{{"inferenceModels", "[0]"}}},
      .overrides = override_families::anthropic,
      .writer = {{.kind = FileEdit::Kind::gateway_library,
                  .file = profile,
                  .json = R"({"inferenceProvider": "gateway", "inferenceGatewayBaseUrl": "{base_root}",
                              "inferenceGatewayApiKey": "{key}", "inferenceModels": ["{model}"]})",
                  .index = index,
                  .entry_name = "Orvane 中转"}},
      .files = {profile, index},
      .shelf = {.description = "Claude 官方桌面 App。首次需在它里启用一次 Developer Mode（顶部 Help → Troubleshooting → "
                               "Enable Developer Mode，重启），之后在这里填密钥、选模型即可自动接入中转，启动后重启 "
                               "Claude 桌面端生效。",
                .offered_model = "claude-sonnet-5",
                .model_group = "claude",
                .request_style = "anthropic"},
  };
}

}  // namespace orvane
