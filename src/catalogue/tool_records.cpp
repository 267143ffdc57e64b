// The registry of the tool records, one file each in tools/. A new tool is its record file and one line
// in each list below that it belongs to.
#include "catalogue/tool_records.h"

#include "catalogue/catalogue.h"
#include "platform/data_dir.h"

namespace orvane {

// Each tool's record comes from its own function, defined in that tool's file under tools/; the
// list below calls each of them once.
ToolRecord claude_record();
ToolRecord codex_record();
ToolRecord gemini_record();
ToolRecord opencode_record();
ToolRecord qwencode_record();
ToolRecord openclaw_record();
ToolRecord zeroclaw_record();
ToolRecord picoclaw_record();
ToolRecord nanobot_record();
ToolRecord hermes_record();
ToolRecord claudedesktop_record();
ToolRecord codexdesktop_record();
ToolRecord cursor_record();
ToolRecord vscode_record();
ToolRecord windsurf_record();
ToolRecord trae_record();
ToolRecord traecn_record();
ToolRecord codebuddy_record();
ToolRecord qoder_record();
ToolRecord workbuddy_record();
ToolRecord clawx_record();
ToolRecord aider_record();
ToolRecord kimicode_record();
ToolRecord copilot_record();
ToolRecord kilo_record();
ToolRecord piagent_record();
ToolRecord cline_record();
ToolRecord continuecli_record();
ToolRecord droid_record();
ToolRecord qodercli_record();
ToolRecord crush_record();
ToolRecord cursorcli_record();

namespace {

// The interface groups the tools by what they are, the editors with tutorials last.
constexpr std::string_view kInterfaceOrder[] = {
    "claude",        "codex",        "gemini",    "opencode", "qwencode",    "codebuddy", "kimicode",
    "copilot",       "kilo",         "piagent",   "cline",    "continuecli", "droid",     "qodercli",
    "crush",         "cursorcli",    "openclaw",  "zeroclaw", "picoclaw",    "nanobot",   "hermes",
    "claudedesktop", "codexdesktop", "workbuddy", "clawx",    "qoder",       "cursor",    "vscode",
    "windsurf",      "trae",         "traecn"};

// Unlike the interface order, this list names the unlisted "aider" too, because find_record also
// finds unlisted records.
constexpr std::string_view kDiagnosisOrder[] = {
    "claude",  "codex",    "gemini",   "opencode", "openclaw",    "hermes",    "qwencode",
    "aider",   "zeroclaw", "picoclaw", "nanobot",  "codebuddy",   "workbuddy", "kimicode",
    "copilot", "kilo",     "piagent",  "cline",    "continuecli", "droid",     "qodercli"};

// Returns the records for `ids` in the order given. An id with no record is skipped without an
// error, so a misspelt id just drops out of the result.
std::vector<const ToolRecord*> in_order(std::span<const std::string_view> ids) {
  std::vector<const ToolRecord*> out;
  for (std::string_view id : ids)
    if (const ToolRecord* record = find_record(id)) out.push_back(record);
  return out;
}

}  // namespace

const std::vector<ToolRecord>& tool_records() {
  // Built once, on the first call, and kept for the whole run, so the references and pointers
  // handed out by find_record and in_order never dangle. The listed tools come first and the
  // unlisted aider is last.
  static const std::vector<ToolRecord> records = {
      claude_record(),   codex_record(),     gemini_record(),        opencode_record(),
      qwencode_record(), openclaw_record(),  zeroclaw_record(),      picoclaw_record(),
      nanobot_record(),  hermes_record(),    claudedesktop_record(), codexdesktop_record(),
      cursor_record(),   vscode_record(),    windsurf_record(),      trae_record(),
      traecn_record(),   codebuddy_record(), qoder_record(),         workbuddy_record(),
      clawx_record(),    kimicode_record(),  copilot_record(),       kilo_record(),
      piagent_record(),  cline_record(),     continuecli_record(),   droid_record(),
      qodercli_record(), crush_record(),     cursorcli_record(),     aider_record(),
  };
  return records;
}

// A linear scan comparing ids exactly; the first match wins, so a duplicate id would hide the
// later record.
const ToolRecord* find_record(std::string_view id) {
  for (const ToolRecord& record : tool_records())
    if (record.id == id) return &record;
  return nullptr;
}

std::vector<const ToolRecord*> records_in_interface_order() {
  return in_order(kInterfaceOrder);
}

std::vector<const ToolRecord*> records_diagnosed() {
  return in_order(kDiagnosisOrder);
}

// With or_present {"a.yml", "a.yaml"} and only a.yaml on disk, the result is base/a.yaml; with
// neither present it is base/path. The returned path may not exist.
std::filesystem::path file_under(const std::filesystem::path& base, const FileAt& file) {
  // Passing an error code stops exists from throwing; a check that fails counts as the file being
  // absent.
  std::error_code ec;
  // Unused slots of the fixed five-name array are empty and are skipped.
  for (std::string_view other : file.or_present)
    if (!other.empty() && std::filesystem::exists(base / std::filesystem::path(other), ec))
      return base / std::filesystem::path(other);
  return base / std::filesystem::path(file.path);
}

std::expected<std::filesystem::path, std::string> file_path(const FileAt& file) {
  // Any other base value falls back to the home folder, which is what Base::home, the default,
  // means.
  auto base = file.base == FileAt::Base::claude_library ? claude_desktop_library_dir()
              : file.base == FileAt::Base::app_settings  ? platform::app_settings_dir()
              : file.base == FileAt::Base::xdg_config    ? platform::xdg_config_dir()
                                                         : home_dir();
  // The error text from the base lookup is passed on unchanged.
  if (!base) return std::unexpected(base.error());
  return file_under(*base, file);
}

}  // namespace orvane
