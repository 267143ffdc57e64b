#include "catalogue/tool_record.h"

namespace orvane {

// Crush reads crushrc in its folder under $XDG_CONFIG_HOME (~/.config) on every system, a Bash script with its own commands ("provider add", "model add");
// its JSON file is deprecated. Our lines sit in a marked block, every value quoted for the shell. Crush has
// no documented way to name the model in that file or to answer one prompt, so the user picks the model in
// Crush and there is no verification run.
// Its MCP servers are "mcp add" lines of the same script, not entries of a file Orvane edits: no MCP place.
ToolRecord crush_record() {
  constexpr FileAt rc{.base = FileAt::Base::xdg_config, .path = "crush/crushrc"};
  return {
      .id = "crush",
      .name = "Crush",
      .category = "CLI Code",
      .default_model = "gpt-5.5",
      .command = "crush",
      .unix_paths = {"/opt/homebrew/bin/crush", "/usr/local/bin/crush", "~/.local/bin/crush",
                     "~/go/bin/crush", "~/.npm-global/bin/crush", "~/.bun/bin/crush"},
      .windows_paths = {"%APPDATA%/npm/crush.cmd", "%USERPROFILE%/scoop/shims/crush.exe",
                        "%LOCALAPPDATA%/Microsoft/WinGet/Links/crush.exe"},
      .version_argument = "--version",
      .install = {Install::Kind::npm, "@charmland/crush"},
      .runtime = {"node"},
      .config = rc,
      .config_format = ConfigFormat::shell,
      .overrides = {"CRUSH_GLOBAL_CONFIG"},
      .writer = {{.kind = FileEdit::Kind::rc_block,
                  .file = rc,
                  .json = R"(["provider add ov --type openai-compat --base-url {base} --api-key {key}",
                              "model add ov/{model} --name {model} --context-window 200000"])"}},
      .files = {rc},
      .shelf = {.description = "Charm 出品的终端编程助手，界面精致，配置写在 crushrc。",
                .offered_model = "gpt-5.5",
                .model_group = "mix",
                .notice = "接入后启动 Crush，在模型菜单里选「ov」下的模型；Crush 无法自动验证。"},
  };
}

}  // namespace orvane
