#include "catalogue/version_probe.h"

#include <filesystem>

#include "catalogue/catalogue.h"
#include "catalogue/probe.h"

namespace orvane {

std::optional<std::string_view> version_argument(std::string_view id) {
  const ToolRecord* record = find_tool(id);
  if (!record || record->version_argument.empty()) return std::nullopt;
  return record->version_argument;
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view space = " \t\n\r\f\v";
  size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::optional<std::string> probe_tool_version(const std::string& location, std::string_view argument) {
  std::string folder = std::filesystem::path(location).parent_path().string();
  auto run = run_with_time_limit({location, std::string(argument)}, 4, {{folder}});
  if (!run) return std::nullopt;
  for (const std::string* stream : {&run->out, &run->err}) {
    std::string text(trim(lossy_utf8(*stream)));
    if (!text.empty()) return text;
  }
  return std::nullopt;
}

}  // namespace orvane
