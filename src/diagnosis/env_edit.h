// Taking definitions out of a start-up file's text in a form that keeps its syntax: a statement alone on
// its lines is commented out (inside a block behind the no-op ":", so the block is never left empty); in
// a statement that sets several variables, or shares its line with other commands, only the named
// assignment goes and a comment line above says so.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnosis/env_assignments.h"

namespace orvane {

struct StartupEdit {
  std::string text;    // the whole new text
  std::string backup;  // "<label>:<line>: <original line>\n" for every line changed
};

// `line` kept behind "# ", followed by a marker naming Orvane and `date` ("2026-12-16"); a final "\r"
// stays last.
std::string commented_out(std::string_view line, std::string_view date);

// `text` without the assignments of `removed` (all of one file, from scan_startup_text), each marked
// with `date`; the backup lines start with `label`.
StartupEdit edit_startup_text(std::string_view text, const std::vector<Assignment>& removed, StartupSyntax syntax,
                              std::string_view date, std::string_view label);

}  // namespace orvane
