// Import: the servers already set up in the tools' own files, merged into Orvane's list. The same name
// with the same command line or address (and the same environment or headers) in several tools is one
// server, on for those tools; the same name defined differently is a conflict, shown and never merged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/json_pretty.h"
#include "mcp/mcp_server.h"

namespace orvane {

// One definition of a conflicting name, its tools being the tools that have it, and whether it is the one
// in Orvane's list.
struct McpImportVariant {
  McpServer server;
  bool listed = false;
};

struct McpImportConflict {
  std::string name;
  std::vector<McpImportVariant> variants;
};

struct McpImportResult {
  std::vector<std::string> added;   // new servers of the list
  std::vector<std::string> merged;  // servers of the list now on for more tools
  std::vector<McpImportConflict> conflicts;
  std::vector<std::string> problems;  // files that could not be read, one sentence each
};

// Reads every tool's servers and merges them into `list`, changing no tool's file.
McpImportResult import_mcp_servers(std::vector<McpServer>& list);

// The result as the interface shows it; servers masked as in shown_server_json.
Json import_result_json(const McpImportResult& result);

// The list, imported from the tools' files and saved when it was never saved before (then `imported`,
// when given, receives what the import did).
std::expected<std::vector<McpServer>, std::string> load_or_import_mcp_servers(
    std::optional<McpImportResult>* imported = nullptr);

}  // namespace orvane
