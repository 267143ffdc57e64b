// YAML configuration files changed in place: every writer of a YAML file (profiles, MCP) goes through
// here, so that only the values it changes are rewritten and an unchanged file is not written at all.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "profiles/file_helpers.h"

namespace orvane {

// Lets `edit` change the values held in the YAML file at `path` (a JSON object; empty for a missing or
// blank file), then writes the file changed in place by the YAML editor (formats/yaml_edit.h), or a new
// one. Nothing is written when the bytes would not change, or when `edit` fails (its text is the
// answer). A file that is there but does not parse is left as it is ("配置文件有误：FILE 第 N 行：…；未做任何
// 修改", see unreadable_config), unless `replace_unreadable` (the user chose to replace it); one in a form
// the editor cannot change in place: "无法写入 FILE：…，未做修改". New members named in `first_keys` are
// written first, in its order.
WriteResult update_yaml_file(const fs::path& path, const std::function<WriteResult(Json&)>& edit,
                             FileAccess access = FileAccess::keep,
                             const std::vector<std::string>& first_keys = {}, bool replace_unreadable = false);

}  // namespace orvane
