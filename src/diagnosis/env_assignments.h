// Recognising where a start-up file sets environment variables: shell (bash, zsh, sh and
// /etc/environment), fish (its files and the universal variables of fish_variables), systemd
// environment.d and ~/.pam_environment. Only real assignments count: comments, longer names,
// command-prefix assignments ("NAME=1 cmd"), erasing and here-document text are not definitions. Each
// assignment says what shares its statement and its lines, so that it can be taken out alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

enum class StartupSyntax { shell, fish, fish_variables, env_file, pam };

// The 1-based lines of one statement; a quoted value or a "\" continuation can span several.
struct LineRange {
  size_t first = 0;
  size_t last = 0;
  bool operator==(const LineRange&) const = default;
};

struct Assignment {
  std::string name;
  LineRange lines;
  size_t statement_begin = 0, statement_end = 0;  // bytes of the command that sets it
  size_t word_begin = 0, word_end = 0;            // bytes of "NAME=value" (fish "set": from NAME to the end)
  std::string value;                              // as the shell reads it where that is plain, else as written
  bool only_assignment = true;  // the command sets nothing else ("export A=1 B=2" sets two)
  bool alone = true;            // nothing else on the lines of the command
  bool fresh_line = true;       // a line may be put above the command's first line
  bool in_block = false;        // sh: inside if, case, a loop, braces or a subshell
  std::string function;         // the function whose body sets it: no start-up definition
};

struct StartupScan {
  std::vector<Assignment> assignments;  // in file order
  std::vector<std::string> sourced;     // the files named by "source" and "." at start-up level, unquoted
};

// The assignments of `names` in `text`, and the files it sources.
StartupScan scan_startup_text(std::string_view text, StartupSyntax syntax, const std::vector<std::string_view>& names);

}  // namespace orvane
