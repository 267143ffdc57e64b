/*
 * Asks the user's login shell what a new terminal would export. It picks the shell, starts it once
 * in a throwaway folder with the asked names unset and, where unshare works, without network, then
 * reads back an `env` listing framed by marker lines. The network prefix is probed once per
 * process and reused; the scratch folder lives for a single call and is removed when the call
 * ends. A missing shell, a csh-family shell, a failed run or missing markers each give no answer
 * instead of an empty map.
 */
#include "diagnosis/login_shell.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "catalogue/probe.h"
#include "diagnosis/syntax_check.h"

namespace orvane {

namespace {

namespace fs = std::filesystem;

// Seconds the shell run may take, passed to run_with_time_limit.
constexpr int kShellSeconds = 5;
// The markers frame env's output, so anything the start-up files print before or after it is
// ignored.
constexpr std::string_view kBegin = "ORVANE-ENV-BEGIN\n", kEnd = "\nORVANE-ENV-END";

std::optional<std::string> login_shell() {
  // $SHELL counts only when it is absolute and executable; otherwise the passwd entry's shell is
  // used if it is absolute.
  if (const char* shell = std::getenv("SHELL"); shell && *shell == '/' && ::access(shell, X_OK) == 0) return shell;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_shell && *entry->pw_shell == '/')
    return std::string(entry->pw_shell);
  return std::nullopt;
}

// The words put before the shell to give it a network of its own (loopback only): a user namespace where
// that is allowed, else a network namespace alone (root); nothing where neither is (macOS).
const std::vector<std::string>& no_network_prefix() {
  // Computed on the first call only; later calls reuse the result.
  static const std::vector<std::string> prefix = [] {
    auto unshare = find_shell("unshare");
    if (!unshare) return std::vector<std::string>{};
    // The user-namespace form is tried first, then the network-only form; each is probed with a
    // 2-second "exit 0", and the first that exits 0 is kept.
    for (std::vector<std::string> words : {std::vector<std::string>{*unshare, "--user", "--map-current-user", "--net", "--"},
                                           std::vector<std::string>{*unshare, "--net", "--"}}) {
      std::vector<std::string> probe = words;
      probe.push_back("/bin/sh");
      probe.push_back("-c");
      probe.push_back("exit 0");
      if (auto run = run_with_time_limit(probe, 2); run && run->exit_status == 0) return words;
    }
    return std::vector<std::string>{};
  }();
  return prefix;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "orvane-shell-XXXXXX").string();
    // On failure the path stays empty, which the caller checks for.
    if (!ec && ::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // Not copyable, so only one destructor removes the folder.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::optional<std::map<std::string, std::string>> login_shell_variables(const std::vector<std::string_view>& names) {
  auto shell = login_shell();
  if (!shell) return std::nullopt;
  const std::string base = fs::path(*shell).filename().string();
  if (base == "csh" || base == "tcsh") return std::nullopt;  // "-lic" is no csh option
  ScratchFolder scratch;
  if (scratch.path().empty()) return std::nullopt;

  // Uses /usr/bin/env when it is executable; otherwise "env" is looked up through the shell's
  // PATH.
  const std::string env = ::access("/usr/bin/env", X_OK) == 0 ? "/usr/bin/env" : "env";
  // A login bash skips ~/.bashrc, which the terminals of Linux desktops (not login shells) read.
  const std::string bashrc = base == "bash" ? "[ -r ~/.bashrc ] && . ~/.bashrc; " : "";
  std::vector<std::string> argv = no_network_prefix();
  argv.insert(argv.end(),
              {*shell, "-lic", bashrc + "printf '\\n%s\\n' ORVANE-ENV-BEGIN; " + env + "; printf '\\n%s\\n' ORVANE-ENV-END"});
  RunOptions options;
  // With the names unset, any value in the listing must have come from the shell's start-up files.
  options.unset_vars = names;
  options.working_dir = scratch.path();
  options.end_group_at_exit = true;
  options.new_session = true;
  auto run = run_with_time_limit(argv, kShellSeconds, options);
  if (!run) return std::nullopt;
  // rfind takes the last begin marker, and the end marker is searched for only after it; if either
  // is missing, no answer is given.
  const size_t begin = run->out.rfind(kBegin);
  const size_t end = begin == std::string::npos ? begin : run->out.find(kEnd, begin);
  if (end == std::string::npos) return std::nullopt;

  std::map<std::string, std::string> found;
  // The listing is everything between the markers, e.g. "A=1\nB=2\n", including env's final
  // newline.
  std::string_view listing = std::string_view(run->out).substr(begin + kBegin.size(), end - begin - kBegin.size());
  while (!listing.empty()) {
    std::string_view line = listing.substr(0, listing.find('\n'));
    listing.remove_prefix(std::min(listing.size(), line.size() + 1));
    for (std::string_view name : names)
      if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == '=')
        found[std::string(name)] = line.substr(name.size() + 1);
  }
  return found;
}

}  // namespace orvane
