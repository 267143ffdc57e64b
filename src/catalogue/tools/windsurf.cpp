/*
 * Builds the catalogue record for an editor that is detected by path and linked to, with nothing
 * written for it. The relay goes through an extension, so the tutorial gives four steps of its
 * own, which install it, open its panel and open config.yaml. It then adds only the last two
 * shared steps, replace_config and pick_relay, since its own steps already open the panel and the
 * file.
 */
#include "catalogue/tool_record.h"
#include "catalogue/tools/continue_steps.h"

namespace orvane {

ToolRecord windsurf_record() {
  return {
      .id = "windsurf",
      .name = "Windsurf",
      .category = "IDE",
      .command = "windsurf",
      .unix_paths = {"/Applications/Windsurf.app", "~/Applications/Windsurf.app"},
      .windows_paths = {"%LOCALAPPDATA%/Programs/Windsurf/Windsurf.exe"},
      .install = {Install::Kind::page, "https://windsurf.com/editor"},
      .shelf = {.description = "Codeium 出品的 AI 代码编辑器。",
                .website = "https://windsurf.com",
                .tutorial = {"先点「一键安装」装好 Windsurf（已装可跳过），打开它。",
                             "按 Ctrl + Shift + X 打开扩展面板，搜索「Continue」并安装。若搜不到（Windsurf 用的是 Open VSX 插件源），到 "
                             "https://open-vsx.org/extension/Continue/continue 下载 .vsix 文件，再把文件拖进扩展面板即可安装。",
                             "装好后点左侧 Continue 图标（∞）打开聊天面板，看到登录提示不用管，用本地配置即可。",
                             "在聊天框右上角点配置下拉，找到「Local Config」，点旁边的齿轮⚙打开 config.yaml（或用记事本打开 "
                             "%USERPROFILE%\\.continue\\config.yaml）。",
                             continue_steps::replace_config, continue_steps::pick_relay},
                .tutorial_note = "Windsurf 自带的「自带密钥」只支持 Anthropic 官方，接 OpenAI 兼容中转要靠 Continue；原生 Cascade "
                                 "智能体走官方后端，无法走中转。务必整段替换、缩进用空格。"},
  };
}

}  // namespace orvane
