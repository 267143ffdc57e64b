#include "profiles/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>

#include "catalogue/probe.h"
#include "platform/process.h"
#include "profiles/env_values.h"
#include "profiles/text_checks.h"

namespace orvane {
namespace {

// Creates `dir` and its missing ancestors with `mode` (before the process's file-creation mask); the errno
// of the first failure. An existing directory, also through a symlink, is fine.
std::expected<void, int> make_directories(const fs::path& dir, mode_t mode) {
  std::vector<fs::path> missing;
  struct stat st;
  for (fs::path p = dir; !p.empty() && ::lstat(p.c_str(), &st) != 0 && errno == ENOENT; p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto p = missing.rbegin(); p != missing.rend(); ++p)
    if (::mkdir(p->c_str(), mode) != 0 && errno != EEXIST) return std::unexpected(errno);
  if (::stat(dir.c_str(), &st) != 0) return std::unexpected(errno);
  if (!S_ISDIR(st.st_mode)) return std::unexpected(ENOTDIR);
  return {};
}

}  // namespace

std::expected<fs::path, int> final_target(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::error_code ec;
    fs::path link = fs::read_symlink(path, ec);
    if (ec) return std::unexpected(ec.value());
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return std::unexpected(ELOOP);
}

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {

// Temporary files of earlier writes to `target` that were ended before their rename (a killed process):
// removed once they are an hour old, since one may hold a key. A write under way is never that old.
void remove_stale_temporaries(const fs::path& dir, const fs::path& target) {
  const std::string prefix = "." + target.filename().string() + ".orvane-tmp-";
  const auto hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code stat_ec;
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix) && it->is_regular_file(stat_ec) &&
        fs::last_write_time(it->path(), stat_ec) < hour_ago && !stat_ec)
      fs::remove(it->path(), stat_ec);
  }
}

// Whole-file replacement through a sibling temporary file; the text of the first failing step's error.
// Only a regular file or nothing may sit at the final target: renaming over a device node or a FIFO
// would replace it with a file holding our content.
std::expected<void, std::string> replace_file(const fs::path& path, std::string_view content, FileAccess access) {
  auto target = final_target(path);
  if (!target) return std::unexpected(platform::os_error_text(target.error()));
  struct stat st;
  const bool exists = ::stat(target->c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return std::unexpected(platform::os_error_text(EISDIR));
  if (exists && !S_ISREG(st.st_mode))
    return std::unexpected(lossy_utf8(target->native()) + " 不是普通文件，未做任何修改");
  if (exists && ::access(target->c_str(), W_OK) != 0) return std::unexpected(platform::os_error_text(errno));

  fs::path dir = target->parent_path().empty() ? fs::path(".") : target->parent_path();
  remove_stale_temporaries(dir, *target);
  std::string temp = (dir / ("." + target->filename().string() + ".orvane-tmp-XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return std::unexpected(platform::os_error_text(errno));
  auto fail = [&](int error_number) -> std::expected<void, std::string> {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return std::unexpected(platform::os_error_text(error_number));
  };
  mode_t mode = exists ? (st.st_mode & 07777) : 0600;
  if (access == FileAccess::owner_only) mode &= ~mode_t{077};
  if (::fchmod(fd, mode) != 0) return fail(errno);
  if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
    [[maybe_unused]] int ignored = ::fchown(fd, st.st_uid, st.st_gid);  // keeps the owner where allowed
  }
  if (!write_all(fd, content) || ::fsync(fd) != 0) return fail(errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (::rename(temp.c_str(), target->c_str()) != 0) return fail(errno);
  if (int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY); dir_fd >= 0) {
    ::fsync(dir_fd);  // makes the rename itself durable; a failure here changes nothing written
    ::close(dir_fd);
  }
  return {};
}

}  // namespace

WriteResult ensure_parent_dir(const fs::path& path, FileAccess access) {
  fs::path parent = path.parent_path();
  if (parent.empty()) return std::unexpected(std::string("无效路径"));
  if (auto made = make_directories(parent, access == FileAccess::owner_only ? 0700 : 0777); !made)
    return platform::os_failure("创建目录失败: ", made.error());
  return {};
}

WriteResult write_text_file(const fs::path& path, std::string_view content, FileAccess access) {
  if (auto made = ensure_parent_dir(path, access); !made) return made;
  if (auto written = replace_file(path, content, access); !written)
    return std::unexpected("写入失败: " + written.error());
  return {};
}

WriteResult write_keeping_links(const fs::path& path, std::string_view content) {
  auto target = final_target(path);
  struct stat st;
  if (!target || ::stat(target->c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2)
    return write_text_file(path, content);
  int fd = ::open(target->c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return platform::os_failure("写入失败: ", errno);
  const bool written = write_all(fd, content) && ::fsync(fd) == 0;
  const int error_number = errno;
  ::close(fd);
  if (!written) return platform::os_failure("写入失败: ", error_number);
  return {};
}

WriteResult write_json_file(const fs::path& path, const Json& value, FileAccess access) {
  auto text = to_pretty_json(value);
  if (!text) return std::unexpected("序列化失败: " + text.error());
  return write_text_file(path, *text, access);
}

void deep_merge(Json& target, const Json& patch) {
  if (target.is_object() && patch.is_object()) {
    for (const auto& [name, value] : patch.items()) deep_merge(target[name], value);
    return;
  }
  target = patch;
}

std::string unreadable_config(const fs::path& path, std::string_view reason) {
  return "配置文件有误：" + lossy_utf8(path.native()) + " " + std::string(reason) + "；未做任何修改";
}

std::expected<std::string, std::string> bytes_for_edit(const fs::path& path) {
  auto file = read_regular_file(path);
  // A folder on the way that is a file: nothing is there, and making the folder says why.
  if (!file && file.error() == ENOTDIR) return std::string();
  if (!file) return platform::os_failure("无法读取 " + lossy_utf8(path.native()) + "：", file.error());
  return *file ? std::move((*file)->bytes) : std::string();
}

WriteResult write_if_changed(const fs::path& path, std::string_view old, std::string_view text, FileAccess access) {
  if (text == old) return {};  // also: nothing to put where no file is
  return write_text_file(path, text, access);
}

WriteResult update_json_file(const fs::path& path, const std::function<void(Json&)>& edit, FileAccess access,
                             ReadAs read) {
  auto bytes = bytes_for_edit(path);
  if (!bytes) return std::unexpected(bytes.error());
  auto document = is_valid_utf8(*bytes) ? json_edit::parse(*bytes, read.dialect)
                                        : std::unexpected(std::string("不是 UTF-8 文本"));
  if (document && !document->value.is_null() && !document->value.is_object())
    document = std::unexpected(std::string("第 1 行：内容不是 JSON 对象"));
  if (!document) {
    if (!read.replace_unreadable) return std::unexpected(unreadable_config(path, document.error()));
    document = json_edit::Document{"", read.dialect, Json()};
  }
  Json value = document->value.is_null() ? Json::object() : document->value;
  edit(value);
  if (value == document->value) return {};
  auto text = json_edit::rewrite(*document, value);
  if (!text) return std::unexpected("写入失败: " + text.error());
  return write_if_changed(path, *bytes, *text, access);
}

WriteResult merge_json_file(const fs::path& path, const Json& patch, FileAccess access, ReadAs read) {
  return update_json_file(path, [&](Json& base) { deep_merge(base, patch); }, access, read);
}

Json without_entries(const Json& list, const std::function<bool(const Json&)>& is_ours) {
  Json kept = Json::array();
  if (list.is_array())
    std::copy_if(list.begin(), list.end(), std::back_inserter(kept), [&](const Json& e) { return !is_ours(e); });
  return kept;
}

bool has_id(const Json& element, std::string_view id) {
  if (!element.is_object()) return false;
  auto found = element.find("id");
  return found != element.end() && found->is_string() && found->get_ref<const std::string&>() == id;
}

std::vector<std::string> env_file_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // CRLF, also a last line cut off after its "\r"; every "\r" goes, so a second update changes nothing.
    while (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::expected<std::string, std::string> upsert_env_text(std::string_view text, const EnvPairs& pairs) {
  // Each line with its own line end, so that a replaced line keeps its "\r\n" and every other byte stays.
  struct Line {
    std::string body;
    std::string end;
  };
  std::vector<Line> lines;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t nl = rest.find('\n');
    const std::string_view whole = rest.substr(0, nl == std::string_view::npos ? rest.size() : nl + 1);
    std::string_view body = whole;
    if (body.ends_with('\n')) body.remove_suffix(1);
    while (body.ends_with('\r')) body.remove_suffix(1);  // CRLF, also a last line cut off after its "\r"
    lines.push_back({std::string(body), std::string(whole.substr(body.size()))});
    rest.remove_prefix(whole.size());
  }
  const std::size_t first_nl = text.find('\n');
  const std::string eol = first_nl != std::string_view::npos && first_nl > 0 && text[first_nl - 1] == '\r' ? "\r\n" : "\n";
  for (const auto& [name, value] : pairs) {
    std::optional<std::string> written = env_value_text(value);
    if (!written)
      return std::unexpected("写入失败: " + name + " 的值无法安全写入 .env 文件（含换行，或同时含单引号与 $ ` \\ \" 之一）");
    const std::string prefix = name + "=";
    auto found = std::find_if(lines.begin(), lines.end(), [&](const Line& line) {
      return trim_leading_unicode_whitespace(line.body).starts_with(prefix);
    });
    if (found != lines.end()) {
      found->body = prefix + *written;
      continue;
    }
    if (!lines.empty() && !lines.back().end.ends_with('\n')) lines.back().end += lines.back().end == "\r" ? "\n" : eol;
    lines.push_back({prefix + *written, eol});
  }
  std::string joined;
  for (const Line& line : lines) joined += line.body + line.end;
  return joined;
}

WriteResult upsert_env_file(const fs::path& path, const EnvPairs& pairs, FileAccess access) {
  // The file's bytes as they are: a dotenv reader takes any bytes, so a stray one is kept.
  auto bytes = bytes_for_edit(path);
  if (!bytes) return std::unexpected(bytes.error());
  auto updated = upsert_env_text(*bytes, pairs);
  if (!updated) return std::unexpected(updated.error());
  return write_if_changed(path, *bytes, *updated, access);
}

}  // namespace orvane
