#include "profiles/toml_file.h"

#include "catalogue/probe.h"
#include "profiles/file_helpers.h"

namespace orvane {

std::expected<toml_edit::Document, std::string> read_toml_for_edit(const std::filesystem::path& path,
                                                                   std::string_view bytes, bool replace_unreadable) {
  if (bytes.empty()) return toml_edit::empty_document();
  auto document = is_valid_utf8(bytes) ? toml_edit::parse(bytes) : std::unexpected(std::string("不是 UTF-8 文本"));
  if (document) return std::move(*document);
  if (replace_unreadable) return toml_edit::empty_document();
  return std::unexpected(unreadable_config(path, document.error()));
}

std::expected<void, std::string> set_toml_values(toml_edit::Document& document,
                                                 const std::vector<TomlSetting>& settings) {
  for (const TomlSetting& setting : settings) {
    std::expected<void, std::string> set;
    if (const auto* flag = std::get_if<bool>(&setting.value))
      set = toml_edit::set_bool(document, setting.path, *flag);
    else if (const auto* number = std::get_if<long long>(&setting.value))
      set = toml_edit::set_integer(document, setting.path, *number);
    else
      set = toml_edit::set_string(document, setting.path, std::get<std::string>(setting.value));
    if (!set) return set;
  }
  return {};
}

}  // namespace orvane
