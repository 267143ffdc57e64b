#include "profiles/yaml_file.h"

#include "catalogue/probe.h"
#include "catalogue/tool_config.h"
#include "formats/yaml_edit.h"
#include "platform/process.h"

namespace orvane {

WriteResult update_yaml_file(const fs::path& path, const std::function<WriteResult(Json&)>& edit,
                             FileAccess access, const std::vector<std::string>& first_keys, bool replace_unreadable) {
  const std::string name = lossy_utf8(path.string());
  auto bytes = bytes_for_edit(path);
  if (!bytes) return std::unexpected(bytes.error());
  const std::string& before = *bytes;
  std::optional<std::string> broken;
  if (!is_valid_utf8(before))
    broken = "不是 UTF-8 文本";
  else
    broken = config_parse_error(ConfigFormat::yaml, before);
  if (broken && !replace_unreadable) return std::unexpected(unreadable_config(path, *broken));
  auto document = yaml_edit::parse(broken ? std::string() : before);
  if (!document) return std::unexpected("无法写入 " + name + "：" + document.error() + "，未做修改");
  Json values = yaml_edit::value(*document);
  if (auto edited = edit(values); !edited) return edited;
  if (auto assigned = yaml_edit::assign(*document, values, first_keys); !assigned)
    return std::unexpected("无法写入 " + name + "：" + assigned.error() + "，未做修改");
  return write_if_changed(path, before, document->text, access);
}

}  // namespace orvane
