/*
 * Describes Cursor as an editor entry that is detected, linked to its site and given an MCP file.
 * It sets no config, writer or verification, so the user routes chat to the relay by hand,
 * following the tutorial steps.
 */
#include "catalogue/tool_record.h"

namespace orvane {

ToolRecord cursor_record() {
  // This record alone writes ~/.cursor/mcp.json; the Cursor CLI record leaves it out so that the
  // two do not undo each other's switches. {relayBaseUrl} in the third tutorial step stands for
  // the relay address.
  return {
      .id = "cursor",
      .name = "Cursor",
      .category = "IDE",
      .command = "cursor",
      .unix_paths = {"/Applications/Cursor.app", "~/Applications/Cursor.app"},
      .windows_paths = {"%LOCALAPPDATA%/Programs/cursor/Cursor.exe"},
      .install = {Install::Kind::page, "https://cursor.com"},
      // Cursor tells streamable HTTP from SSE itself.
      .mcp = McpPlace{.file = {.path = ".cursor/mcp.json"}, .key = {"mcpServers"}},
      .shelf = {.description = "流行的 AI 代码编辑器，按说明把聊天接到中转线路。",
                .website = "https://cursor.com",
                .tutorial = {"打开 Cursor，按 Ctrl + , 进入设置，点左侧「Models」。",
                             "展开「API Keys」，打开「OpenAI API Key」开关，把你的密钥粘贴进去。",
                             "勾选「Override OpenAI Base URL」，填入：{relayBaseUrl}",
                             "在顶部模型框输入要用的模型名（用中转的真实模型名，如 claude-sonnet-4-6），点「Add Custom Model」。",
                             "点「Verify」验证，通过后即可在聊天里使用。"},
                .tutorial_note = "注意：Cursor 这个自定义地址只对「聊天 Chat（Ctrl+L）」生效；Composer、自动补全、Agent 仍走 Cursor "
                                 "官方后端，无法走中转。若想在 Cursor 里让编辑/补全也走中转，可改装「Continue」扩展（搜索安装后，按 VS "
                                 "Code 那份教程写 ~/.continue/config.yaml）。"},
  };
}

}  // namespace orvane
