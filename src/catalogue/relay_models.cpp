/*
 * Fetches the relay's pricing answer and sorts its model names into the five groups.
 * get_relay_models_command checks the optional group name, fetches the pricing URL, parses the
 * body and hands it to group_pricing_models. That function keeps only entries tagged "default"
 * that are not media models, places each by its name prefix, sorts each group, and builds "mix"
 * from the leading entries of other groups. Names are lowercased for ASCII only, so bytes of
 * non-ASCII characters pass through unchanged.
 */
#include "catalogue/relay_models.h"

#include <algorithm>
#include <cctype>

#include "app/settings.h"
#include "formats/json_pretty.h"
#include "platform/http_get.h"

namespace orvane {

namespace {

constexpr int kPricingLimitSeconds = 10;

// Bytes at or above 0x80 are copied as they are, so std::tolower's locale cannot change any byte
// of a multi-byte UTF-8 character.
std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
  });
  return lower;
}

// Video, image and other media models, which the price list groups with the text ones.
bool is_media_model(std::string_view name) {
  const std::string lower = lower_ascii(name);
  // Substring match anywhere in the lowercased name: "Veo_3" becomes "veo_3", matches "veo_", and
  // the model is dropped.
  for (std::string_view part :
       {"-video", "-image", "sora-", "veo_", "kling-", "mimo-", "grok-imagine", "omniflash", "omni_flash"})
    if (lower.find(part) != std::string::npos) return true;
  return false;
}

// The group a model name's prefix puts it in; none for other models.
std::optional<std::string_view> pricing_group_of(std::string_view model) {
  // "qwen" has no dash, so both "qwen3-max" and "qwen-plus" land in qwen; glm- and deepseek-
  // models go to mix.
  static constexpr std::pair<std::string_view, std::string_view> prefixes[] = {
      {"claude-", "claude"}, {"gpt-", "gpt"}, {"gemini-", "gemini"},
      {"qwen", "qwen"},      {"glm-", "mix"}, {"deepseek-", "mix"},
  };
  // Only the first 16 bytes are lowercased, which is enough for the longest prefix, "deepseek-" (9
  // bytes); a shorter name is taken whole.
  const std::string lower = lower_ascii(model.substr(0, 16));
  for (const auto& [prefix, group] : prefixes)
    if (lower.starts_with(prefix)) return group;
  return std::nullopt;
}

bool in_default_price_group(const nlohmann::json& tags) {
  // Tags that are not an array, such as a bare "default" string or null, do not count.
  return tags.is_array() && std::find(tags.begin(), tags.end(), "default") != tags.end();
}

}  // namespace

const std::vector<std::string_view>& model_group_names() {
  static const std::vector<std::string_view> names = {"claude", "gpt", "gemini", "qwen", "mix"};
  return names;
}

std::string unknown_model_group_text() {
  std::string names;
  // The first name gets no separator because names is still empty then; the others follow "、".
  for (std::string_view group : model_group_names()) names += (names.empty() ? "" : "、") + std::string(group);
  return "未知的模型分组（可选：" + names + "）";
}

std::optional<Value> group_pricing_models(const nlohmann::json& body) {
  // operator[] on the const body is only reached after contains confirms the key, and every shape
  // mismatch returns none instead of throwing.
  if (!body.is_object() || !body.contains("data") || !body["data"].is_object()) return std::nullopt;
  const nlohmann::json& data = body["data"];
  auto special = data.find("group_special");
  if (special == data.end() || !special->is_object()) return std::nullopt;

  // The string_view keys point at the static prefixes table or at literals, both of which outlive
  // the map.
  std::map<std::string_view, std::vector<std::string>> groups;
  for (const auto& [name, tags] : special->items()) {
    if (!in_default_price_group(tags) || is_media_model(name)) continue;
    if (auto group = pricing_group_of(name)) groups[*group].push_back(name);
  }
  // Descending byte order: {"gpt-4o", "gpt-5"} becomes {"gpt-5", "gpt-4o"}.
  for (auto& [group, list] : groups) std::sort(list.begin(), list.end(), std::greater<>());

  std::vector<std::string> mix;
  // groups[group] inserts an empty list for a group no model fell into, and min caps count at the
  // list size; a name already in mix is not added again.
  auto take = [&](std::string_view group, size_t count) {
    const std::vector<std::string>& list = groups[group];
    for (size_t i = 0; i < std::min(count, list.size()); ++i)
      if (std::find(mix.begin(), mix.end(), list[i]) == mix.end()) mix.push_back(list[i]);
  };
  // The comma operator runs the calls left to right. For example, with claude {c3, c2, c1}, gpt
  // {g1}, no gemini and mix {m1}, the result is c3, c2, g1, m1.
  take("claude", 2), take("gpt", 2), take("gemini", 1), take("mix", groups["mix"].size());
  // The original mix list is replaced only after take has read it.
  groups["mix"] = std::move(mix);

  Value out = Value::object();
  // Every group gets a key, with an empty list when no model matched.
  for (std::string_view group : model_group_names()) out[std::string(group)] = groups[group];
  return out;
}

CommandResult get_relay_models_command(const Args& args) {
  const std::optional<std::string> group = args.optional_text("group");
  const auto& names = model_group_names();
  // An unknown group is rejected before any network request.
  if (group && std::find(names.begin(), names.end(), *group) == names.end())
    return std::unexpected(unknown_model_group_text());
  constexpr std::string_view failed = "读取中转模型列表失败: ";
  auto body = platform::http_get(settings::relay_pricing_url, kPricingLimitSeconds);
  if (!body) return std::unexpected(std::string(failed) + body.error());
  // A body that does not parse becomes a null JSON value, which fails the object check, so the
  // error says the answer has no model list.
  std::optional<Value> groups = group_pricing_models(parse_json(*body).value_or(nlohmann::json()));
  if (!groups) return std::unexpected(std::string(failed) + "回答里没有模型列表");
  // The group was validated above, so the key is always present.
  if (group) return (*groups)[*group];
  return *groups;
}

}  // namespace orvane
