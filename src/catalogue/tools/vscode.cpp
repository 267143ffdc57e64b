/*
 * Builds the catalogue record for an editor that is detected and linked to, and that MCP servers
 * can be added to, but that gets no model settings. The MCP place is the user's mcp.json in the
 * settings folder, read as JSON with comments and trailing commas, with servers under "servers"
 * typed stdio, http or sse. Its tutorial lists every step itself rather than the shared
 * continue_steps, and the fifth step carries a {continueConfig} placeholder for the text to paste.
 */
#include "catalogue/tool_record.h"

namespace orvane {

ToolRecord vscode_record() {
  // No model, writer or verify run is set, so connecting the relay is left to the tutorial.
  return {
      .id = "vscode",
      .name = "VS Code",
      .category = "IDE",
      .command = "code",
      .unix_paths = {"/Applications/Visual Studio Code.app", "~/Applications/Visual Studio Code.app"},
      .windows_paths = {"%LOCALAPPDATA%/Programs/Microsoft VS Code/Code.exe", "%PROGRAMFILES%/Microsoft VS Code/Code.exe"},
      .install = {Install::Kind::page, "https://code.visualstudio.com"},
      // The user's mcp.json of VS Code's default profile.
      // The editor reads its JSON settings with comments and trailing commas.
      .mcp = McpPlace{.file = {.base = FileAt::Base::app_settings, .path = "Code/User/mcp.json", .json = json_edit::Dialect::jsonc},
                      .key = {"servers"},
                      .stdio_type = "stdio",
                      .http_type = "http",
                      .sse_type = "sse"},
      .shelf = {
          .description = "微软 VS Code 编辑器，配合 AI 插件使用。",
          .website = "https://code.visualstudio.com",
          .tutorial =
              {"先到「工具管理」点 VS Code 卡片上的「下载页」，装好 VS Code（已装可跳过）。",
               "打开 VS Code，按 Ctrl + Shift + X 打开左侧扩展面板，搜索框输入「Continue」，找到 Continue（作者 Continue）点"
               "「Install / 安装」。",
               "装好后左侧栏会多出一个 Continue 图标（无穷大符号 ∞），点它打开聊天面板。看到登录/注册提示不用管，直接用本地配置即可。",
               "在 Continue 聊天框右上角，点配置下拉，找到「Local Config」一行，点它旁边的齿轮⚙图标——会打开配置文件 "
               "config.yaml（也可直接用记事本打开 %USERPROFILE%\\.continue\\config.yaml）。",
               "把文件里原有内容【全部删掉】，整段换成下面这些（apiKey 换成你的中转密钥；model 换成中转里的真实模型名，下面的 "
               "claude-sonnet-4-6 只是示例）：\n{continueConfig}",
               "按 Ctrl + S 保存（Continue 会自动重载，不用重启）。回到聊天面板，点输入框上方的模型下拉，选「澄岚中转」，就能对话和改代码了。"},
          .tutorial_note = "务必「整段替换」而不是追加——配置文件本来就自带一段 models，再贴一段会出现重复、YAML 报错。缩进必须用空格（别用 "
                           "Tab），照上面对齐即可。"},
  };
}

}  // namespace orvane
