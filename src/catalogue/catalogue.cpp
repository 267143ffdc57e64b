#include "catalogue/catalogue.h"

#include "app/settings.h"
#include "catalogue/tool_records.h"

namespace orvane {

std::vector<ToolDescriptor> tool_descriptors() {
  std::vector<ToolDescriptor> listed;
  for (const ToolRecord& record : tool_records())
    if (record.listed) listed.push_back(record);
  return listed;
}

const ToolDescriptor* find_tool(std::string_view id) {
  const ToolRecord* record = find_record(id);
  return record && record->listed ? record : nullptr;
}

std::string tool_display_name(std::string_view id) {
  const ToolDescriptor* tool = find_tool(id);
  return std::string(tool ? tool->name : id);
}

std::span<const OfficialApi> official_apis() {
  static constexpr OfficialApi apis[] = {{"anthropic", settings::anthropic_base_url},
                                         {"openai", settings::openai_base_url},
                                         {"gemini", settings::gemini_base_url},
                                         {"dashscope", settings::dashscope_base_url},
                                         {"moonshot", settings::moonshot_base_url}};
  return apis;
}

std::optional<std::string> official_api_base_url(std::string_view api) {
  for (const OfficialApi& official : official_apis())
    if (!api.empty() && official.id == api) return std::string(official.base_url);
  return std::nullopt;
}

std::optional<std::string> official_base_url(std::string_view id) {
  const ToolRecord* record = find_record(id);
  return record ? official_api_base_url(record->official_api) : std::nullopt;
}

}  // namespace orvane
