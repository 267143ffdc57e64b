/*
 * Builds a catalogue record for an IDE that is only detected and linked to its download page: it
 * has no config, writer, verify run or model, so nothing is written for it. Its shelf carries a
 * four-step tutorial for adding a vendor key inside the editor.
 */
#include "catalogue/tool_record.h"

namespace orvane {

// Takes keys only for the vendors of its own list, so it cannot be pointed at the relay.
ToolRecord qoder_record() {
  // Only detection, the install page and the shelf text are filled in; every other member keeps
  // its default.
  return {
      .id = "qoder",
      .name = "Qoder",
      .category = "IDE",
      .command = "qoder",
      .unix_paths = {"/Applications/Qoder.app", "~/Applications/Qoder.app"},
      .windows_paths = {"%LOCALAPPDATA%/Programs/Qoder/Qoder.exe", "%PROGRAMFILES%/Qoder/Qoder.exe"},
      .install = {Install::Kind::page, "https://qoder.com"},
      .shelf = {.description = "阿里 AI 编程 IDE（VSCode 内核），账号登录、模型自动调度。",
                .website = "https://qoder.com",
                .tutorial = {"先到「工具管理」点 Qoder 卡片上的「下载页」，装好 Qoder（已装可跳过），用账号登录。",
                             "点 Qoder → 设置（Settings）→ 左侧「Models / 模型」面板。",
                             "点「+ Add / 添加」，从厂商列表里选一个（Qoder 支持：阿里百炼、DeepSeek、Z.ai、Kimi、MiniMax、小米 "
                             "MIMO），填入该厂商官网申请的 API Key。",
                             "点添加后系统会自动验证连接，通过后即可在聊天里选用该模型。"},
                .tutorial_note = "重要：Qoder 只能从它内置的厂商列表选、填对应厂商自己的密钥，不支持填自定义接口地址，因此【无法接入澄岚中"
                                 "转】。这是 Qoder 的产品限制。要用中转，建议改用 VS Code / Windsurf / Trae 配 Continue 扩展（见它"
                                 "们各自的教程）。"},
  };
}

}  // namespace orvane
