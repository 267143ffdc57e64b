#include "environment/runtimes.h"

namespace orvane {

const std::vector<RuntimeRecord>& runtime_table() {
  static const std::vector<RuntimeRecord> table = {
      {"node",
       "Node.js",
       "命令行工具(Claude/Codex/Gemini 等)需要",
       "node",
       {},
       "-v",
       // nvm's folders come with the version managers' (below), where its default version is preferred.
       // ~/.local/bin is where the Linux installer unpacks the official build.
       {"/opt/homebrew/bin/node", "/usr/local/bin/node", "~/.local/bin/node"},
       {"%ProgramFiles%/nodejs/node.exe", "%ProgramFiles(x86)%/nodejs/node.exe"},
       true,
       "OpenJS.NodeJS.LTS",
       /*version_managed=*/true},
      {"python",
       "Python",
       "Aider / Hermes / Nanobot 需要",
       "python",
       {"py", "python3"},
       "--version",
       {"/opt/homebrew/bin/python3", "/usr/local/bin/python3", "/usr/bin/python3",
        "~/Library/Python/*/bin/python3"},
       {"%LOCALAPPDATA%/Programs/Python/Python313/python.exe",
        "%LOCALAPPDATA%/Programs/Python/Python312/python.exe",
        "%LOCALAPPDATA%/Programs/Python/Python311/python.exe",
        "%LOCALAPPDATA%/Microsoft/WindowsApps/python.exe"},
       true,
       "Python.Python.3.12"},
      {"rust",
       "Rust",
       "可选，少数源码编译型工具用",
       "cargo",
       {},
       "--version",
       {"~/.cargo/bin/cargo", "/opt/homebrew/bin/cargo", "/usr/local/bin/cargo"},
       {"%USERPROFILE%/.cargo/bin/cargo.exe"},
       true,
       "Rustlang.Rustup"},
      {"go",
       "Go",
       "PicoClaw 需要",
       "go",
       {},
       "version",
       {"/usr/local/go/bin/go", "/opt/homebrew/bin/go", "/usr/local/bin/go", "~/go/bin/go"},
       {"%ProgramFiles%/Go/bin/go.exe", "%USERPROFILE%/sdk/go/bin/go.exe", "%USERPROFILE%/go/bin/go.exe",
        "%LOCALAPPDATA%/Programs/Go/bin/go.exe", "%USERPROFILE%/scoop/shims/go.exe"},
       true,
       "GoLang.Go"},
      {"winget",
       "winget",
       "Windows 应用安装器(自动装环境/编辑器靠它)",
       "winget",
       {},
       "--version",
       {},
       {"%LOCALAPPDATA%/Microsoft/WindowsApps/winget.exe"},
       false,
       ""},
  };
  return table;
}

std::optional<RuntimeRecord> find_runtime(std::string_view id) {
  for (const RuntimeRecord& record : runtime_table())
    if (record.id == id) return record;
  return std::nullopt;
}

}  // namespace orvane
