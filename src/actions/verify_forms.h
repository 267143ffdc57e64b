// How each command-line tool and agent answers one prompt without a terminal, in a form that cannot change
// the user's files, what keeps it from phoning home while it does, and what keeps one failure to one
// request.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

using EnvPairs = std::vector<std::pair<std::string, std::string>>;

struct VerifyForm {
  std::vector<std::string> args;  // after the executable; "{prompt}" and "{log_dir}" still to fill in
  EnvPairs env;                   // telemetry and update checks off, the tool's own retries off
  std::vector<std::string> secret_files;  // files under the home folder that hold the key
  // A settings file that the tool reads over the user's own, for this run only: the variable that names it
  // and its JSON text. It goes into the scratch folder of the run.
  std::string settings_var = {};
  std::string settings_json = {};
  EnvPairs work_files = {};  // path under the run's working folder, and text
  // A file for this run only, in the scratch folder: its name and text; "{run_file}" in `args` is its path.
  std::string run_file_name = {};
  std::string run_file_text = {};
};

// From the tool's record; none for tools without a non-interactive form (desktop apps, editors, unknown
// ids). `home` is where the tool's own files are (a model or provider named on the command line is read
// from there).
std::optional<VerifyForm> verify_form(std::string_view tool_id, const std::filesystem::path& home);

}  // namespace orvane
