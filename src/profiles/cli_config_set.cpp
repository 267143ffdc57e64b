// A writer step through the tool's own command line ("config set"), for a tool that keeps its settings
// where it likes. Never for a key: a command line is readable by every local user while it runs. The
// executable is the one the status scan reports, so a tool shown as installed can be configured.
#include "catalogue/detect.h"
#include "catalogue/probe.h"
#include "history/secret_mask.h"
#include "profiles/text_checks.h"
#include "profiles/writers.h"

namespace orvane {

WriteResult run_config_set(const ToolRecord& record, const FileEdit& edit, const ProfileValues& values) {
  const std::string command(record.command);
  std::optional<std::string> tool = detect_installed(record).location;
  if (!tool) return std::unexpected("未找到 " + command + "，请先安装 " + std::string(record.name));
  const std::string folder = fs::path(*tool).parent_path().string();
  for (const Setting& setting : edit.values) {
    const std::string name(setting.path.front());
    // "--" ends the tool's options, so a key such as "-p x" or "--profile=x" is a value, never an option.
    auto run = run_with_time_limit({*tool, "config", "set", "--", name, fill_in(setting.text, values)}, 30, {{folder}});
    if (!run) return std::unexpected(command + " config set " + name + " 执行失败或超时");
    if (run->exit_status != 0)
      return std::unexpected(command + " config set " + name + " 失败：" +
                             mask_secret_text(trim_unicode_whitespace(lossy_utf8(run->err)), {values.key}));
  }
  return {};
}

}  // namespace orvane
