// A unified diff of two texts, line by line, with three lines of context around each change.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The lines of a text: split at "\n", a final one makes no empty last line.
std::vector<std::string> text_lines(std::string_view text);

// "--- from_name", "+++ to_name", then "@@ -a,b +c,d @@" hunks of " ", "-" and "+" lines, each line ended
// by "\n". Empty when the lines are equal.
std::string unified_diff(const std::vector<std::string>& before, const std::vector<std::string>& after,
                         std::string_view from_name, std::string_view to_name);

}  // namespace orvane
