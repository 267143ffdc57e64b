/*
 * Builds the catalogue record for an IDE that is detected by path and linked to its site, with
 * nothing written for it. The relay goes through an extension, so the tutorial has two steps of
 * its own for installing it and then the four shared steps from continue_steps.
 */
#include "catalogue/tool_record.h"
#include "catalogue/tools/continue_steps.h"

namespace orvane {

ToolRecord trae_record() {
  // The shared steps come after the install step because they open the extension's panel.
  return {
      .id = "trae",
      .name = "Trae",
      .category = "IDE",
      .command = "trae",
      .unix_paths = {"/Applications/Trae.app", "~/Applications/Trae.app"},
      .windows_paths = {"%LOCALAPPDATA%/Programs/Trae/Trae.exe"},
      .install = {Install::Kind::page, "https://www.trae.ai"},
      .shelf = {.description = "字节跳动出品的 AI 代码编辑器（国际版）。",
                .website = "https://www.trae.ai",
                .tutorial = {"先点「一键安装」装好 Trae（已装可跳过），打开它。",
                             "左侧点「插件市场」图标，搜索「Continue」安装。Trae 用 Open VSX 插件源，若搜不到：到 "
                             "https://open-vsx.org/extension/Continue/continue 下载 .vsix 文件，然后把文件拖进插件市场面板（或面板右上角 "
                             "··· →「从 VSIX 安装」选该文件）。",
                             continue_steps::open_panel, continue_steps::open_config, continue_steps::replace_config,
                             continue_steps::pick_relay},
                .tutorial_note = "Trae 自带 AI 只能从固定模型列表选、不支持填自定义地址，所以接中转要靠 Continue。务必整段替换、缩进用空格。"},
  };
}

}  // namespace orvane
