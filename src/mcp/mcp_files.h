// A tool's own MCP servers in its file: read them all, write or remove one entry, leaving every other
// setting and every other server of the file as it was.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/tool_record.h"
#include "formats/json_pretty.h"

namespace orvane {

// The path of the tool's MCP file.
std::expected<std::filesystem::path, std::string> mcp_file_path(const McpPlace& place);

// The whole document in `text` as JSON, read as the place's kind of file (JSON in its tool's dialect,
// comments included where the tool reads them); none when it does not parse.
std::optional<Json> mcp_document(const McpPlace& place, std::string_view text);

// The entries by name (none when the file or the key is missing). Fails with "无法读取…" when the
// file is there but holds no usable document: Orvane then leaves it alone.
std::expected<std::map<std::string, Json>, std::string> read_mcp_entries(const McpPlace& place);

// Sets the entry `name` (a null `entry` removes it) in the file, which is written owner-only since
// entries may carry keys. Removing an entry that is not there changes nothing.
std::expected<void, std::string> write_mcp_entry(const McpPlace& place, const std::string& name,
                                                 const std::optional<Json>& entry);

}  // namespace orvane
