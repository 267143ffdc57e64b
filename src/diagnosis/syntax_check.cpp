#include "diagnosis/syntax_check.h"

#include <unistd.h>

#include "catalogue/probe.h"

namespace orvane {

namespace {

constexpr int kCheckSeconds = 20;  // a start-up file of tens of megabytes takes a shell a few seconds

}  // namespace

std::optional<std::string> find_shell(std::string_view shell) {
  if (auto found = search_path(shell)) return found;
  for (const char* dir : {"/bin/", "/usr/bin/", "/usr/local/bin/", "/opt/homebrew/bin/"}) {
    std::string path = dir + std::string(shell);
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

std::optional<SyntaxVerdict> check_syntax(std::string_view shell, const std::filesystem::path& file) {
  auto program = find_shell(shell);
  if (!program) return std::nullopt;
  std::vector<std::string> argv{*program};
  if (shell == "fish")
    argv.push_back("--no-execute");
  else if (shell == "zsh")
    argv.insert(argv.end(), {"-f", "-n"});  // -f: no start-up files of its own
  else
    argv.push_back("-n");
  argv.push_back(file.string());
  auto run = run_with_time_limit(argv, kCheckSeconds);
  if (!run) return std::nullopt;
  std::string message = lossy_utf8(run->err.substr(0, run->err.find('\n')));
  return SyntaxVerdict{run->exit_status == 0, std::move(message)};
}

}  // namespace orvane
