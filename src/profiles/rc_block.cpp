// A writer step for a shell-like configuration file (a tool's "rc" file, read by a shell interpreter): our
// command lines sit between two marker comments and are replaced whole on every write; every other line
// of the user's stays as it was.
#include "actions/terminal_script.h"
#include "catalogue/probe.h"
#include "catalogue/tool_records.h"
#include "profiles/writers.h"

namespace orvane {
namespace {

constexpr std::string_view kBlockStart = "# >>> Orvane 写入，请勿手改 >>>";
constexpr std::string_view kBlockEnd = "# <<< Orvane 写入 <<<";

}  // namespace

WriteResult edit_rc_block(const FileEdit& edit, const ProfileValues& values) {
  auto path = file_path(edit.file);
  if (!path) return std::unexpected(path.error());
  // The file's bytes as they are: its tool's shell reads any bytes, so a stray one in a comment stays.
  auto text = bytes_for_edit(*path);
  if (!text) return std::unexpected(text.error());
  std::string block = std::string(kBlockStart) + "\n";
  for (const Json& line : Json::parse(edit.json))
    block += fill_in(line.get<std::string>(), values, shell_single_quote) + "\n";
  block += std::string(kBlockEnd) + "\n";

  // The block keeps its place; a file without one gets it at the end, after a blank line.
  std::string out;
  const size_t start = text->find(kBlockStart);
  const size_t end = start == std::string::npos ? std::string::npos : text->find(kBlockEnd, start);
  if (end != std::string::npos) {
    size_t after = end + kBlockEnd.size();
    if (after < text->size() && (*text)[after] == '\n') ++after;
    out = text->substr(0, start) + block + text->substr(after);
  } else {
    out = *text;
    if (!out.empty() && !out.ends_with('\n')) out += '\n';
    if (!out.empty()) out += '\n';
    out += block;
  }
  return write_if_changed(*path, *text, out, edit.owner_only ? FileAccess::owner_only : FileAccess::keep);
}

}  // namespace orvane
