// get_tool_catalogue: what the interface shows of each listed tool, from the tool records.
#pragma once

#include "app/command.h"
#include "catalogue/tool_record.h"

namespace orvane {

// The interface's form of one record (see tool_catalogue_command.cpp).
Value catalogue_entry(const ToolRecord& record);

// The listed records in the interface's order.
CommandResult get_tool_catalogue(const Args& args);

}  // namespace orvane
