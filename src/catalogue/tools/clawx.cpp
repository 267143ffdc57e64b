/*
 * Describes ClawX, a desktop app that Orvane can only find and point to. The record has no
 * configuration file, writer, verification run or MCP place, so the user sets up the relay in the
 * app's own settings by following the tutorial steps.
 */
#include "catalogue/tool_record.h"

namespace orvane {

// It keeps its key in the system key store and its providers in its own settings: the user adds the
// relay there, following the tutorial.
ToolRecord clawx_record() {
  // The version is not probed because version_argument is empty. {relayBaseUrl} in the tutorial
  // steps is filled in when they are shown.
  return {
      .id = "clawx",
      .name = "ClawX",
      .category = "Desktop",
      .unix_paths = {"/Applications/ClawX.app", "~/Applications/ClawX.app"},
      .windows_paths = {"%LOCALAPPDATA%/Programs/ClawX/ClawX.exe", "%LOCALAPPDATA%/Programs/clawx/ClawX.exe",
                        "%PROGRAMFILES%/ClawX/ClawX.exe"},
      .install = {Install::Kind::page, "https://github.com/ValueCell-ai/ClawX"},
      .shelf = {.description = "小龙虾 ClawX —— OpenClaw 的桌面图形版（内嵌 OpenClaw）。全程图形界面、不用敲终端，"
                               "最适合电脑小白；可在它界面里接入中转。",
                .website = "https://github.com/ValueCell-ai/ClawX",
                .tutorial = {"先到「工具管理」点 ClawX 卡片上的「下载页」，装好 ClawX（约 260MB，耐心等），装完打开它。",
                             "首次打开会有设置向导（Setup Wizard），走到「AI Provider」这步；若已跳过，进 设置 Settings → AI "
                             "Providers。",
                             "点「添加 Add」，供应商类型（Provider）选「Custom（自定义 / OpenAI 兼容）」。",
                             "填入：Base URL = {relayBaseUrl}（务必带结尾的 /v1）；API Key = 你的中转密钥；Model（模型名）= "
                             "中转里的真实模型名（如 gpt-5.5）。",
                             "保存后用向导第 4 步的「Verification 验证」或供应商页的测试按钮验证；通过后把它设为默认模型，即可在 "
                             "ClawX 里对话。"},
                .tutorial_note = "ClawX 界面语言跟随系统，中文环境下菜单可能显示中文（如「AI 供应商」「自定义」），按上面的英文锚点对应即"
                                 "可。它把密钥存在系统钥匙串里、用自己的设置面板管理，所以 Orvane 不能像命令行工具那样替你自动写配置——"
                                 "需在它界面里手动加一个 Custom 供应商。它内嵌了 OpenClaw，无需单独安装 OpenClaw。"},
  };
}

}  // namespace orvane
