// The syntax check of a start-up file by a shell that reads it (`bash -n`, `sh -n`, `zsh -n`,
// `fish --no-execute`): nothing in the file runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct SyntaxVerdict {
  bool passes = false;
  std::string message;  // the shell's first complaint when it does not pass
};

// None when the shell is not installed or gave no answer in time.
std::optional<SyntaxVerdict> check_syntax(std::string_view shell, const std::filesystem::path& file);

// The shell's executable: on PATH, else in the usual system folders.
std::optional<std::string> find_shell(std::string_view shell);

}  // namespace orvane
