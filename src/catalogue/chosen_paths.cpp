#include "catalogue/chosen_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "catalogue/probe.h"
#include "catalogue/version_probe.h"
#include "platform/private_dir.h"
#include "profiles/file_helpers.h"

namespace orvane {
namespace {

constexpr std::string_view kMember = "toolPaths";

// In the data folder, made private for a write; read only from a private one.
std::expected<fs::path, std::string> settings_file(bool create) {
  auto dir = platform::private_app_data_dir(create);
  if (!dir) return std::unexpected(dir.error());
  return *dir / "settings.json";
}

// Orvane writes a few lines there; anything much larger is not its file.
constexpr std::uintmax_t kMaxSettingsBytes = 1 << 20;

// The settings as stored (an empty object when there is no file). A file that is not such an object, or
// far larger than Orvane ever writes, is damaged: it is named, never read whole and never written over.
std::expected<Json, std::string> read_settings(const fs::path& file) {
  const auto damaged = [&](std::string_view why) {
    return std::unexpected("设置文件 " + lossy_utf8(file.native()) + " 已损坏（" + std::string(why) +
                           "），未做修改；请检查或删除它");
  };
  std::error_code ec;
  if (!fs::exists(file, ec)) return Json::object();
  if (fs::file_size(file, ec) > kMaxSettingsBytes && !ec) return damaged("文件过大");
  std::optional<std::string> text = read_text_file(file);
  std::optional<Json> settings = text ? parse_json(*text) : std::nullopt;
  if (!settings || !settings->is_object()) return damaged("不是 JSON 对象");
  return std::move(*settings);
}

std::expected<void, std::string> change_settings(const std::function<void(Json&)>& change) {
  auto file = settings_file(true);
  if (!file) return std::unexpected(file.error());
  if (auto made = ensure_parent_dir(*file, FileAccess::owner_only); !made) return made;
  auto read = read_settings(*file);
  if (!read) return std::unexpected(read.error());
  Json settings = std::move(*read);
  change(settings);
  return write_json_file(*file, settings, FileAccess::owner_only);
}

// Why someone else could put another program in the place of `file` (it, or a folder on its real path,
// may be written by anyone, a folder without the sticky bit that keeps others' files safe); none when
// only its owners can.
std::optional<std::string> replaceable_by_others(const fs::path& file) {
  std::error_code ec;
  const fs::path real = fs::canonical(file, ec);
  if (ec) return std::nullopt;  // the checks before have found it
  struct stat st;
  if (::stat(real.c_str(), &st) == 0 && (st.st_mode & S_IWOTH))
    return "该文件任何人都能改写，不能用作工具：" + lossy_utf8(real.native());
  for (fs::path dir = real.parent_path();; dir = dir.parent_path()) {
    if (::stat(dir.c_str(), &st) == 0 && (st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX))
      return "文件夹 " + lossy_utf8(dir.native()) + " 任何人都能写入，别人可以换掉其中的程序，请把工具放到别处";
    if (dir == dir.parent_path()) return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> chosen_tool_path(std::string_view tool_id) {
  auto file = settings_file(false);
  if (!file) return std::nullopt;
  const Json settings = read_settings(*file).value_or(Json::object());
  auto paths = settings.find(kMember);
  if (paths == settings.end() || !paths->is_object()) return std::nullopt;
  auto path = paths->find(tool_id);
  if (path == paths->end() || !path->is_string() || path->get_ref<const std::string&>().empty())
    return std::nullopt;
  return path->get<std::string>();
}

std::expected<void, std::string> choose_tool_path(const ToolRecord& tool, const std::string& path) {
  if (tool.command.empty() || (tool.category != "CLI Code" && tool.category != "Agents"))
    return std::unexpected("只有命令行工具可以指定路径");
  if (path.empty()) return std::unexpected("路径不能为空");
  if (!is_valid_utf8(path) || path.find('\0') != std::string::npos)
    return std::unexpected("路径包含非法字符");
  const fs::path file(path);
  if (!file.is_absolute()) return std::unexpected("请填写完整路径（以 / 开头）");
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::unexpected("找不到该文件：" + path);
  if (!fs::is_regular_file(file, ec)) return std::unexpected("不是可执行文件：" + path);
  if (access(path.c_str(), X_OK) != 0) return std::unexpected("该文件没有执行权限：" + path);
  if (auto open = replaceable_by_others(file)) return std::unexpected(*open);
  const std::string_view argument = tool.version_argument.empty() ? "--version" : tool.version_argument;
  if (!probe_tool_version(path, argument))
    return std::unexpected("无法运行该文件（" + std::string(argument) + " 没有输出）：" + path);
  return change_settings([&](Json& settings) {
    if (!settings[std::string(kMember)].is_object()) settings[std::string(kMember)] = Json::object();
    settings[std::string(kMember)][std::string(tool.id)] = path;
  });
}

std::expected<void, std::string> forget_tool_path(std::string_view tool_id) {
  if (!chosen_tool_path(tool_id)) return {};
  return change_settings([&](Json& settings) { settings[std::string(kMember)].erase(std::string(tool_id)); });
}

}  // namespace orvane
