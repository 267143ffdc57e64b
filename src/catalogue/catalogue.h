// The fixed catalogue of the tools Orvane knows, and the lookups by tool id around it.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/tool_record.h"

namespace orvane {

// A catalogue record is a tool record (tool_record.h) that is listed.
using ToolDescriptor = ToolRecord;

// Every listed record, in catalogue order.
std::vector<ToolDescriptor> tool_descriptors();
// The catalogue record with exactly this id (case-sensitive, not trimmed); null when there is none.
const ToolDescriptor* find_tool(std::string_view id);
// The display name, or the id itself when there is no record.
std::string tool_display_name(std::string_view id);
std::optional<std::string> official_base_url(std::string_view id);

// A vendor's API that a tool's official route writes: its id, as records name it, and its base URL, a
// build setting.
struct OfficialApi {
  std::string_view id;
  std::string_view base_url;
};
// "anthropic", "openai", "gemini", "dashscope", "moonshot", in this order.
std::span<const OfficialApi> official_apis();
// The base URL of the official API with this id.
std::optional<std::string> official_api_base_url(std::string_view api);
// The tool's main configuration file; "不支持的工具", "无法读取当前用户目录" or "找不到 APPDATA 目录".
std::expected<std::filesystem::path, std::string> config_path(std::string_view id);
std::expected<std::filesystem::path, std::string> claude_desktop_library_dir();
std::expected<std::filesystem::path, std::string> home_dir();

}  // namespace orvane
