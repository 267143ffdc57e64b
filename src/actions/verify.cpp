#include "actions/verify.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "actions/launch.h"
#include "actions/verify_forms.h"
#include "actions/verify_output.h"
#include "actions/verify_question.h"
#include "catalogue/detect.h"
#include "catalogue/probe.h"
#include "catalogue/tool_config.h"
#include "catalogue/tool_records.h"
#include "formats/json_pretty.h"
#include "history/secret_mask.h"
#include "platform/process.h"
#include "profiles/file_helpers.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

constexpr size_t kReplyLines = 5;
constexpr size_t kLastLines = 8;

// Verifications in progress, from the start to the removal of their scratch folder. The count is read in
// signal handlers too.
struct InProgress {
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<int> count = 0;
};
static_assert(std::atomic<int>::is_always_lock_free);
// Made when the program starts: a signal handler never finds it unmade.
InProgress verifications_state;

struct CountedVerification {
  CountedVerification() {
    std::lock_guard lock(verifications_state.mutex);
    ++verifications_state.count;
  }
  ~CountedVerification() {
    {
      std::lock_guard lock(verifications_state.mutex);
      --verifications_state.count;
    }
    verifications_state.changed.notify_all();
  }
};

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

std::optional<Route> configured_route(std::string_view id) {
  auto config = config_path(id);
  if (!config) return std::nullopt;
  auto text = read_text_file(*config);
  return text ? recognise_route(*text) : std::nullopt;
}

// The "error" of each request the tool logged as a JSON file in `dir`, one "request error: …" line each:
// its "message" when it has one.
std::string logged_errors(const fs::path& dir) {
  std::string lines;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    auto text = read_text_file(entry.path());
    if (!text) continue;
    const Value log = parse_json(*text).value_or(Value());
    if (!log.is_object() || !log.contains("error") || log["error"].is_null()) continue;
    const Value& error = log["error"];
    const Value& message = error.is_object() && error.contains("message") ? error["message"] : error;
    lines += "request error: " + (message.is_string() ? message.get<std::string>() : message.dump()) + "\n";
  }
  return lines;
}

std::string fill_placeholders(std::string arg, const std::string& prompt, const fs::path& log_dir) {
  if (arg == "{prompt}") return prompt;
  if (size_t at = arg.find("{log_dir}"); at != std::string::npos) arg.replace(at, 9, log_dir.string());
  return arg;
}

std::expected<void, std::string> write_work_files(const EnvPairs& files, const fs::path& work) {
  for (const auto& [relative, text] : files) {
    std::error_code ec;
    fs::create_directories((work / relative).parent_path(), ec);
    if (auto written = write_text_file(work / relative, text); !written) return std::unexpected(written.error());
  }
  return {};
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
  if (!form)
    return failed(tool->shelf.notice.empty() ? "该工具不支持自动验证" : std::string(tool->shelf.notice));
  Detection found = detect_installed(*tool);
  if (found.chosen_missing) return failed("指定的路径已不存在：" + *found.chosen_missing);
  if (!found.location) return failed("未安装");

  const CountedVerification counted;
  ScratchDir scratch;
  if (auto made = make_scratch_dir(scratch); !made) return std::unexpected(made.error());
  const fs::path log_dir = scratch.path / "log";
  if (auto written = write_work_files(form->work_files, scratch.work()); !written)
    return std::unexpected(written.error());
  // The environment of the launch script: overriding variables removed, then the tool's own exports.
  const LaunchScript script = launch_script_for(*tool, *home);
  RunOptions options;
  options.unset_vars = script.unset_vars;
  for (const EnvExport& e : script.exports) options.set_vars.emplace_back(e.name, e.value);
  options.set_vars.insert(options.set_vars.end(), form->env.begin(), form->env.end());
  options.set_vars.emplace_back("NO_COLOR", "1");
  if (!form->settings_var.empty()) {
    const fs::path settings = scratch.path / "settings.json";
    if (auto written = write_text_file(settings, form->settings_json); !written)
      return std::unexpected(written.error());
    options.set_vars.emplace_back(form->settings_var, settings.string());
  }
  if (!form->run_file_name.empty()) {
    const fs::path run_file = scratch.path / form->run_file_name;
    if (auto written = write_text_file(run_file, form->run_file_text); !written)
      return std::unexpected(written.error());
    std::replace(form->args.begin(), form->args.end(), std::string("{run_file}"), run_file.string());
  }
  if (!found.on_search_path) options.path_prefix = {fs::path(*found.location).parent_path().string()};
  options.working_dir = scratch.work().string();
  options.contain_descendants = true;
  // A failure the tool names is the answer: the run ends there rather than wait for the tool's retries.
  options.stop_when = [&](const RunResult& so_far) {
    return names_failure(
        without_terminal_codes(so_far.out + "\n" + so_far.err + "\n" + logged_errors(log_dir)));
  };

  const VerifyQuestion question = new_verify_question();
  std::vector<std::string> argv = {*found.location};
  for (const std::string& arg : form->args) argv.push_back(fill_placeholders(arg, question.prompt, log_dir));
  const auto start = std::chrono::steady_clock::now();
  std::optional<TimedRun> run = run_until_limit(argv, limit_seconds, options);
  const double seconds =
      std::round(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 10) / 10;
  if (!run) return failed("无法启动工具", seconds);
  if (run->interrupted) return failed("验证已中断", seconds);

  const std::vector<std::string> secrets = secrets_of(*form, *home, script);
  const std::string out = mask_secret_text(without_terminal_codes(run->result.out), secrets);
  const std::string err =
      mask_secret_text(without_terminal_codes(run->result.err + "\n" + logged_errors(log_dir)), secrets);
  VerifyResult result;
  result.seconds = seconds;
  result.reply = first_lines(plain_lines(out), kReplyLines);
  result.ok = !run->timed_out && !run->stopped && run->result.exit_status == 0 &&
              gives_answer(out, question.answer);
  if (!result.ok) {
    const std::string said = out + "\n" + err;
    const std::string_view login_reason = tool->verify->login_reason;
    Failure failure = !login_reason.empty() && asks_for_sign_in(said)
                          ? Failure{std::string(login_reason)}
                          : explain_failure(said, run->result.exit_status, run->timed_out, configured_route(tool->id));
    result.reason = std::move(failure.reason);
    result.server_message = std::move(failure.server_message);
    result.last_lines = last_lines(out, err, kLastLines);
  }
  return result;
}

bool verifications_in_progress() {
  return verifications_state.count > 0;
}

void stop_verifications() {
  stop_all_runs();
}

bool wait_for_verifications(std::chrono::milliseconds limit) {
  std::unique_lock lock(verifications_state.mutex);
  return verifications_state.changed.wait_for(lock, limit, [] { return verifications_state.count == 0; });
}

Value to_json(const VerifyResult& result) {
  Value v = Value::object();
  v["ok"] = result.ok;
  v["seconds"] = result.seconds;
  v["reply"] = result.reply;
  v["reason"] = result.reason ? Value(*result.reason) : Value(nullptr);
  v["serverMessage"] = result.server_message ? Value(*result.server_message) : Value(nullptr);
  v["lastLines"] = result.last_lines;
  return v;
}

CommandResult verify_tool_command(const Args& args) {
  auto result = verify_tool(args.text("toolId"));
  if (!result) return std::unexpected(result.error());
  return to_json(*result);
}

}  // namespace orvane
