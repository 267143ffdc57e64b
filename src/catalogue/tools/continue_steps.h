// Steps shared by the tutorials of the editors that reach the relay through the Continue extension.
// "{continueConfig}" stands for the configuration block the user pastes (tool_catalogue.cpp).
#pragma once

#include <string_view>

namespace orvane::continue_steps {

inline constexpr std::string_view open_panel =
    "装好后点左侧 Continue 图标（∞）打开聊天面板，登录提示不用管，用本地配置即可。";
inline constexpr std::string_view open_config =
    "在聊天框右上角点配置下拉，找到「Local Config」，点旁边齿轮⚙打开 config.yaml（或用记事本打开 "
    "%USERPROFILE%\\.continue\\config.yaml）。";
inline constexpr std::string_view replace_config =
    "把原有内容【全部删掉】，整段换成下面这些（apiKey 换成你的密钥；model 换成中转真实模型名，claude-sonnet-4-6 "
    "仅为示例）：\n{continueConfig}";
inline constexpr std::string_view pick_relay = "按 Ctrl + S 保存。回聊天面板点模型下拉选「澄岚中转」即可使用。";

}  // namespace orvane::continue_steps
