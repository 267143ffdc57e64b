#include "profiles/yaml_file.h"

#include "catalogue/probe.h"
#include "catalogue/tool_config.h"
#include "formats/yaml_edit.h"
#include "platform/process.h"

namespace orvane {

WriteResult update_yaml_file(const fs::path& path, const std::function<WriteResult(Json&)>& edit,
                             FileAccess access, const std::vector<std::string>& first_keys) {
  const std::string name = lossy_utf8(path.string());
  auto file = read_regular_file(path);
  if (!file) return platform::os_failure("无法读取 " + name + "：", file.error());
  const std::string before = *file ? std::move((*file)->bytes) : std::string();
  if (!is_valid_utf8(before))
    return std::unexpected("配置文件有误：" + name + " 不是有效的 UTF-8 文本，未做修改");
  if (auto broken = config_parse_error(ConfigFormat::yaml, before))
    return std::unexpected("配置文件有误：" + name + " " + *broken + "，未做修改");
  auto document = yaml_edit::parse(before);
  if (!document) return std::unexpected("无法写入 " + name + "：" + document.error() + "，未做修改");
  Json values = yaml_edit::value(*document);
  if (auto edited = edit(values); !edited) return edited;
  if (auto assigned = yaml_edit::assign(*document, values, first_keys); !assigned)
    return std::unexpected("无法写入 " + name + "：" + assigned.error() + "，未做修改");
  if (document->text == before) return {};  // also: nothing to put in a missing file
  return write_text_file(path, document->text, access);
}

}  // namespace orvane
