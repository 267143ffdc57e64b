// A scanner of shell start-up files (sh, bash and zsh, or fish) that finds their simple commands with
// where each one sits: inside which blocks and functions, and what shares its lines. It follows the
// shells' quoting (quotes, backslashes, "$(…)", "${…}", backquotes, comments, here-documents) in one
// linear pass with an explicit stack, so no file, however long or deeply nested, can exhaust the call
// stack. Bytes need not be UTF-8.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace orvane {

enum class ScriptSyntax { sh, fish };

struct WordSpan {
  size_t begin = 0, end = 0;  // raw bytes, quotes kept
};

struct ScannedCommand {
  std::vector<WordSpan> words;  // after the block keywords ("then", "do", "!"…); redirections left out
  size_t begin = 0, end = 0;    // from its first word to the end of its last word
  bool in_block = false;        // inside if, case, a loop, braces or a subshell
  std::string_view function;    // the function whose body holds it; empty at start-up level
  bool starts_line = false;     // only blanks before it on its first line
  bool ends_line = false;       // only blanks, an optional ";" and a comment after it on its last line
  bool fresh_line = false;      // its first line starts a new statement (a line may be put above it)
};

// Calls `each` for every simple command of `text`, in file order. The words of `each` point into `text`.
void scan_commands(std::string_view text, ScriptSyntax syntax, const std::function<void(const ScannedCommand&)>& each);

}  // namespace orvane
