// How each command-line tool and agent answers one prompt without a terminal, in a form that cannot change
// the user's files, and what keeps it from phoning home while it does.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

// The one-line prompt, and the word in the reply that shows a model answered it.
inline constexpr std::string_view kVerifyPrompt = "Reply with exactly the word PONG and nothing else.";
inline constexpr std::string_view kVerifyAnswer = "PONG";

struct VerifyForm {
  std::vector<std::string> args;                               // after the executable, the prompt in place
  std::vector<std::pair<std::string, std::string>> quiet_env;  // telemetry and update checks off
  std::vector<std::string> secret_files;  // files under the home folder that hold the key
  // A settings file that the tool reads over the user's own, for this run only: the variable that names it
  // and its JSON text. It goes into the scratch folder of the run.
  std::string settings_var = {};
  std::string settings_json = {};
};

// From the tool's record; none for tools without a non-interactive form (desktop apps, editors, unknown
// ids). `home` is where the tool's own files are (a model named on the command line is read from there).
std::optional<VerifyForm> verify_form(std::string_view tool_id, const std::filesystem::path& home);

}  // namespace orvane
