/*
 * Builds the catalogue record for the domestic edition of the same IDE, detected by app path and
 * linked to its own site, with nothing written for it. Its tutorial has two steps of its own,
 * including installing the extension from a .vsix file when the market fails, then the four shared
 * steps.
 */
#include "catalogue/tool_record.h"
#include "catalogue/tools/continue_steps.h"

namespace orvane {

ToolRecord traecn_record() {
  // Both spellings of the install folder, with a space and with a hyphen, are checked on Windows.
  return {
      .id = "traecn",
      .name = "Trae 国内版",
      .category = "IDE",
      .command = "trae-cn",
      .unix_paths = {"/Applications/Trae CN.app", "~/Applications/Trae CN.app"},
      .windows_paths = {"%LOCALAPPDATA%/Programs/Trae CN/Trae CN.exe", "%LOCALAPPDATA%/Programs/Trae-CN/Trae CN.exe"},
      .install = {Install::Kind::page, "https://www.trae.cn"},
      .shelf = {.description = "字节跳动 Trae 国内版，AI 代码编辑器。",
                .website = "https://www.trae.cn",
                .tutorial = {"先点「一键安装」装好 Trae 国内版（已装可跳过），打开它。",
                             "左侧点「插件市场」图标，搜索「Continue」安装。国内版插件源是 Open VSX，若搜不到或市场加载失败：到 "
                             "https://open-vsx.org/extension/Continue/continue 下载 .vsix 文件，再把文件拖进插件市场面板（或 ··· →"
                             "「从 VSIX 安装」）。",
                             continue_steps::open_panel, continue_steps::open_config, continue_steps::replace_config,
                             continue_steps::pick_relay},
                .tutorial_note = "若插件市场打不开，进设置把 extensionMarketUrl 改成 https://open-vsx.org/ 再试。Trae 自带 AI "
                                 "不支持自定义地址，接中转要靠 Continue。务必整段替换、缩进用空格。"},
  };
}

}  // namespace orvane
