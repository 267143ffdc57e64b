#include "actions/verify.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "actions/launch.h"
#include "actions/verify_forms.h"
#include "actions/verify_output.h"
#include "catalogue/detect.h"
#include "catalogue/probe.h"
#include "catalogue/tool_records.h"
#include "catalogue/tool_config.h"
#include "platform/process.h"
#include "profiles/file_helpers.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

constexpr size_t kReplyLines = 5;
constexpr size_t kLastLines = 8;

VerifyResult failed(std::string reason, double seconds = 0) {
  VerifyResult result;
  result.reason = std::move(reason);
  result.seconds = seconds;
  return result;
}

// A fresh folder in the temporary folder for one run, removed with everything in it afterwards: `work`
// is the tool's working folder and stays empty of anything of the user's.
struct ScratchDir {
  fs::path path;
  ~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  fs::path work() const {
    return path / "work";
  }
};

std::expected<void, std::string> make_scratch_dir(ScratchDir& scratch) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "orvane-verify-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return std::unexpected("创建临时目录失败: " + platform::os_error_text(errno));
  scratch.path = pattern;
  fs::create_directory(scratch.work(), ec);
  if (ec) return std::unexpected("创建临时目录失败: " + platform::os_error_text(ec.value()));
  return {};
}

std::vector<std::string> secrets_of(const VerifyForm& form, const fs::path& home,
                                    const LaunchScript& script) {
  std::vector<std::string> secrets;
  for (const std::string& relative : form.secret_files)
    if (auto text = read_text_file(home / relative)) {
      std::vector<std::string> found = secrets_in(*text);
      secrets.insert(secrets.end(), found.begin(), found.end());
    }
  for (const EnvExport& e : script.exports) {
    std::vector<std::string> found = secrets_in(e.name + "=" + e.value);
    secrets.insert(secrets.end(), found.begin(), found.end());
  }
  return secrets;
}

bool relay_configured(std::string_view id) {
  auto config = config_path(id);
  if (!config) return false;
  auto text = read_text_file(*config);
  return text && recognise_route(*text) == Route::relay;
}

bool names_answer(std::string_view out) {
  std::string upper(out);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper.find(kVerifyAnswer) != std::string::npos;
}

std::vector<std::string> first_lines(std::vector<std::string> lines, size_t count) {
  if (lines.size() > count) lines.resize(count);
  return lines;
}

std::vector<std::string> last_lines(const std::string& out, const std::string& err, size_t count) {
  std::vector<std::string> lines = plain_lines(out);
  std::vector<std::string> more = plain_lines(err);
  lines.insert(lines.end(), more.begin(), more.end());
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<long>(count));
  return lines;
}

}  // namespace

std::expected<VerifyResult, std::string> verify_tool(std::string_view tool_id, int limit_seconds) {
  // Listed or not: a tool that is only configured can be verified too.
  const ToolRecord* tool = find_record(tool_id);
  if (!tool) return std::unexpected("不支持的工具");
  auto home = home_dir();
  if (!home) return failed(home.error());
  std::optional<VerifyForm> form =
      tool->category == "Desktop" || tool->category == "IDE" ? std::nullopt : verify_form(tool->id, *home);
  if (!form) return failed("该工具不支持自动验证");
  Detection found = detect_installed(*tool);
  if (!found.location) return failed("未安装");

  ScratchDir scratch;
  if (auto made = make_scratch_dir(scratch); !made) return std::unexpected(made.error());
  // The environment of the launch script: overriding variables removed, then the tool's own exports.
  const LaunchScript script = launch_script_for(*tool, *home);
  RunOptions options;
  options.unset_vars = script.unset_vars;
  for (const EnvExport& e : script.exports) options.set_vars.emplace_back(e.name, e.value);
  options.set_vars.insert(options.set_vars.end(), form->quiet_env.begin(), form->quiet_env.end());
  options.set_vars.emplace_back("NO_COLOR", "1");
  if (!form->settings_var.empty()) {
    const fs::path settings = scratch.path / "settings.json";
    if (auto written = write_text_file(settings, form->settings_json); !written)
      return std::unexpected(written.error());
    options.set_vars.emplace_back(form->settings_var, settings.string());
  }
  if (!found.on_search_path) options.path_prefix = {fs::path(*found.location).parent_path().string()};
  options.working_dir = scratch.work().string();
  options.end_group_at_exit = true;

  std::vector<std::string> argv = {*found.location};
  argv.insert(argv.end(), form->args.begin(), form->args.end());
  const auto start = std::chrono::steady_clock::now();
  std::optional<TimedRun> run = run_until_limit(argv, limit_seconds, options);
  const double seconds =
      std::round(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 10) / 10;
  if (!run) return failed("无法启动工具", seconds);

  const std::vector<std::string> secrets = secrets_of(*form, *home, script);
  const std::string out = mask_secrets(without_terminal_codes(run->result.out), secrets);
  const std::string err = mask_secrets(without_terminal_codes(run->result.err), secrets);
  VerifyResult result;
  result.seconds = seconds;
  result.reply = first_lines(plain_lines(out), kReplyLines);
  result.ok = !run->timed_out && run->result.exit_status == 0 && names_answer(out);
  if (!result.ok) {
    result.reason =
        failure_reason(out + "\n" + err, run->result.exit_status, run->timed_out, relay_configured(tool->id));
    result.last_lines = last_lines(out, err, kLastLines);
  }
  return result;
}

Value to_json(const VerifyResult& result) {
  Value v = Value::object();
  v["ok"] = result.ok;
  v["seconds"] = result.seconds;
  v["reply"] = result.reply;
  v["reason"] = result.reason ? Value(*result.reason) : Value(nullptr);
  v["lastLines"] = result.last_lines;
  return v;
}

CommandResult verify_tool_command(const Args& args) {
  auto result = verify_tool(args.text("toolId"));
  if (!result) return std::unexpected(result.error());
  return to_json(*result);
}

}  // namespace orvane
