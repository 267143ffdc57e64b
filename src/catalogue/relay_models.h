// The relay's own model lists, read from its pricing endpoint and sorted into the model groups the
// records name ("claude", "gpt", "gemini", "qwen", "mix"). The interface sorts them the same way
// (ui/src/lib/pricingModels.ts); both are checked against ui/src/test/pricingGroups.json.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/command.h"

namespace orvane {

// The groups in their order.
const std::vector<std::string_view>& model_group_names();
// "未知的模型分组（可选：claude、gpt、gemini、qwen、mix）"
std::string unknown_model_group_text();

// The groups built from the pricing answer's `data.group_special` member (model name → its list of
// price groups): models of the "default" price group, media models left out, each group sorted by
// descending code units; "mix" takes two claude, two gpt and one gemini model, then its own, without
// repeats. None when the member is missing or not an object.
std::optional<Value> group_pricing_models(const nlohmann::json& body);

// Handler of the command table row: group (optional). The whole object of groups, or the list of the one
// group asked for. Fails with "读取中转模型列表失败: " and the reason when the endpoint cannot be read.
CommandResult get_relay_models_command(const Args& args);

}  // namespace orvane
