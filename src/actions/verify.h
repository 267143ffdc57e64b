// Verification: runs the installed tool once, without a terminal, exactly as a launch from Orvane would
// (same executable, same environment), with a one-line prompt, to show that it answers through the
// configuration Orvane wrote.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command.h"

namespace orvane {

inline constexpr int kVerifyLimitSeconds = 90;

struct VerifyResult {
  bool ok = false;
  double seconds = 0;                   // how long the tool ran, to a tenth of a second
  std::vector<std::string> reply;       // the first lines of its answer
  std::optional<std::string> reason;    // why it failed, in Chinese; none when it passed
  std::optional<std::string> server_message;  // the relay's own words about the failure, when printed
  std::vector<std::string> last_lines;  // its own last lines, when it failed
};

// "不支持的工具" for an id the app does not know; every other outcome is a result. No key of the tool's
// configuration appears in the result. The tool runs in a scratch working folder with its own retries
// off, ends at the first failure it names, and leaves nothing running and no scratch folder behind.
std::expected<VerifyResult, std::string> verify_tool(std::string_view tool_id,
                                                     int limit_seconds = kVerifyLimitSeconds);

Value to_json(const VerifyResult& result);

// For a process that is about to end, from a signal handler too: whether a verification is in progress,
// and the end of every one as at its limit ("验证已中断"; every other tool run of the process ends too).
// Each still ends what its tool started and removes its scratch folder before it returns.
bool verifications_in_progress();
void stop_verifications();
// Waits until no verification is in progress; false when some still is after `limit`.
bool wait_for_verifications(std::chrono::milliseconds limit);

// Handler of the command table row: toolId.
CommandResult verify_tool_command(const Args& args);

}  // namespace orvane
