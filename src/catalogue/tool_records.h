// The tool records (tool_record.h) and the orders they are shown and checked in.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/tool_record.h"

namespace orvane {

// Every record: the catalogue in its order, then the unlisted ones.
const std::vector<ToolRecord>& tool_records();
// The record with exactly this id, listed or not; null when there is none.
const ToolRecord* find_record(std::string_view id);
// The listed records in the order the interface shows them.
std::vector<const ToolRecord*> records_in_interface_order();
// The records whose configuration a diagnosis of every tool checks, in its order.
std::vector<const ToolRecord*> records_diagnosed();

// The path of a tool's file: "无法读取当前用户目录" or "找不到 APPDATA 目录" when its base is unknown.
std::expected<std::filesystem::path, std::string> file_path(const FileAt& file);
// The file under the folder `base`: its path, or the first of its other names that exists (FileAt).
std::filesystem::path file_under(const std::filesystem::path& base, const FileAt& file);

}  // namespace orvane
