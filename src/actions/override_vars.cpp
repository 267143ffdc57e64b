#include "actions/override_vars.h"

#include <algorithm>

#include "catalogue/tool_records.h"
#include "catalogue/tools/override_families.h"

namespace orvane {

namespace {

const std::vector<std::string_view> none = {};

}  // namespace

const std::vector<std::string_view>& all_override_vars() {
  // Anthropic's and OpenAI's first, Google's last, and the names that tools read on their own between.
  static const std::vector<std::string_view> all = [] {
    std::vector<std::string_view> out = override_families::anthropic;
    out.insert(out.end(), override_families::openai.begin(), override_families::openai.end());
    for (const ToolRecord& record : tool_records())
      for (std::string_view name : record.overrides)
        if (std::ranges::find(out, name) == out.end() && std::ranges::find(override_families::gemini, name) ==
                                                             override_families::gemini.end())
          out.push_back(name);
    out.insert(out.end(), override_families::gemini.begin(), override_families::gemini.end());
    return out;
  }();
  return all;
}

const std::vector<std::string_view>& override_vars_for_tool(std::string_view tool_id) {
  const ToolRecord* record = find_record(tool_id);
  return record ? record->overrides : none;
}

}  // namespace orvane
