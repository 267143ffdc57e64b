/*
 * Builds the shell text that installs a runtime and hands it to the terminal-script machinery.
 * runtime_install_command picks Homebrew on macOS, the official Node.js archive for Node.js on
 * Linux, and the first package manager found for other Linux runtimes, each script printing a
 * message when its prerequisite is missing. install_runtime wraps that text with
 * install_script_text for the current terminal setting, then writes and opens it.
 */
#include "environment/runtime_install.h"

#include "actions/terminal_script.h"
#include "app/settings.h"
#include "environment/runtimes.h"

namespace orvane {

namespace {

struct Packages {
  std::string_view brew, apt, dnf, pacman, zypper;
};

// Node.js has only a Homebrew name since its Linux install comes from linux_node_install; ids
// outside these four give none.
std::optional<Packages> packages_of(std::string_view id) {
  if (id == "node") return Packages{"node", "", "", "", ""};
  if (id == "python")
    return Packages{"python", "python3 python3-pip python3-venv", "python3 python3-pip", "python python-pip",
                    "python3 python3-pip"};
  if (id == "rust") return Packages{"rust", "cargo", "cargo", "rust", "cargo"};
  if (id == "go") return Packages{"go", "golang-go", "golang", "go", "go"};
  return std::nullopt;
}

std::string brew_install(std::string_view package) {
  const std::string p(package);
  // The upgrade runs only after a successful install and brings an already installed, older
  // package up to date.
  return "if command -v brew >/dev/null 2>&1; then\n"
         "  brew install " +
         p + " && brew upgrade " + p +
         "\n"
         "else\n"
         "  echo \"没有找到 Homebrew，请先按 https://brew.sh 的说明安装，再回 Orvane 重试。\"\n"
         "fi";
}

std::string linux_package_install(std::string_view name, const Packages& p) {
  // Each package manager: the program looked for, and its command that installs the runtime's packages.
  const std::pair<std::string_view, std::string> managers[] = {
      {"apt-get", "sudo apt-get update && sudo apt-get install -y " + std::string(p.apt)},
      {"dnf", "sudo dnf install -y " + std::string(p.dnf)},
      {"pacman", "sudo pacman -S --needed --noconfirm " + std::string(p.pacman)},
      {"zypper", "sudo zypper install -y " + std::string(p.zypper)},
  };
  std::string script;
  // The first manager found wins: the first entry becomes "if" and the rest "elif", tried in the
  // order apt-get, dnf, pacman, zypper.
  for (const auto& [program, install] : managers)
    script += std::string(script.empty() ? "if" : "elif") + " command -v " + std::string(program) +
              " >/dev/null 2>&1; then\n  " + install + "\n";
  return script + "else\n  echo \"没有找到 apt-get、dnf、pacman 或 zypper，请用系统的软件包管理器安装 " +
         std::string(name) + "。\"\nfi";
}

// The official Linux build: the file name comes from the release's SHASUMS256.txt, the download is checked
// against it before anything is unpacked, and ~/.local/bin/node (with npm) is the result.
std::string linux_node_install() {
  const std::string base = settings::node_dist_url;
  // An unknown architecture matches no file in the checksum list, so grep finds nothing and the
  // failure message prints. The hash is checked by sha256sum before tar runs, --strip-components=1
  // puts bin/ straight under ~/.local, and the temporary folder is removed whether or not the
  // install worked.
  return "case \"$(uname -m)\" in x86_64) arch=x64 ;; aarch64|arm64) arch=arm64 ;; *) arch=unknown ;; esac\n"
         "work=$(mktemp -d)\n"
         "if curl -fsSL '" +
         base +
         "/SHASUMS256.txt' -o \"$work/SHASUMS256.txt\" &&\n"
         "   file=$(grep -oE \"node-v[0-9.]+-linux-$arch\\.tar\\.xz\" \"$work/SHASUMS256.txt\" | head -n 1) "
         "&&\n"
         "   [ -n \"$file\" ] && curl -fL '" +
         base +
         "/'\"$file\" -o \"$work/$file\" &&\n"
         "   (cd \"$work\" && grep \"  $file\\$\" SHASUMS256.txt | sha256sum -c -) &&\n"
         "   mkdir -p \"$HOME/.local\" &&\n"
         "   tar -xJf \"$work/$file\" -C \"$HOME/.local\" --strip-components=1 --exclude='*.md' "
         "--exclude=LICENSE; then\n"
         "  echo \"Node.js 已装到 ~/.local/bin（$(\"$HOME/.local/bin/node\" -v)）\"\n"
         "else\n"
         "  echo \"Node.js 安装失败：下载或校验没有通过，请检查网络后重试。\"\n"
         "fi\n"
         "rm -rf \"$work\"";
}

}  // namespace

std::optional<std::string> runtime_install_command(std::string_view id, platform::Flavour flavour) {
  auto record = find_runtime(id);
  auto packages = packages_of(id);
  // None for an unknown id, a record not marked installable, or a runtime with no package names.
  if (!record || !record->can_install || !packages) return std::nullopt;
  if (flavour == platform::Flavour::macos) return brew_install(packages->brew);
  // On Linux Node.js always comes from the official archive, not a package manager.
  if (id == "node") return linux_node_install();
  return linux_package_install(record->name, *packages);
}

std::expected<void, std::string> install_runtime(std::string_view id) {
  // The platform is read at call time, so the same id yields the Homebrew script on macOS and a
  // Linux script elsewhere.
  auto command = runtime_install_command(id, platform::current_flavour());
  if (!command) return std::unexpected("该项无需或无法自动安装");
  return write_and_open_script(ScriptKind::install, id,
                               install_script_text(find_runtime(id)->name, *command, script_terminal()));
}

}  // namespace orvane
