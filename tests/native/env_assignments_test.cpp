// Recognising the definitions of a start-up file, what shares their statement and lines, and the edit
// that takes one out without touching anything else.
#include <gtest/gtest.h>

#include "diagnosis/env_assignments.h"
#include "diagnosis/env_edit.h"

namespace orvane {
namespace {

using enum StartupSyntax;
// The default variable name for lines_of and every edit below.
constexpr std::string_view url = "ANTHROPIC_BASE_URL";

// Keeps only the line ranges of what the scan found for one name, so cases compare where each
// definition sits.
std::vector<LineRange> lines_of(std::string_view text, StartupSyntax syntax, std::string_view name = url) {
  std::vector<LineRange> lines;
  for (const Assignment& a : scan_startup_text(text, syntax, {name}).assignments) lines.push_back(a.lines);
  return lines;
}

struct AssignmentCase {
  StartupSyntax syntax;
  const char* text;
  std::vector<LineRange> found;
};

TEST(EnvAssignments, RealAssignmentsOnly) {
  const AssignmentCase cases[] = {
      // Shells: export, plain assignment, several names, declare/typeset with -x, after a keyword or ";".
      {shell, "export ANTHROPIC_BASE_URL=http://x\n", {{1, 1}}},
      {shell, "\n  ANTHROPIC_BASE_URL='a b'\n", {{2, 2}}},
      {shell, "export A=1 ANTHROPIC_BASE_URL=2\n", {{1, 1}}},
      {shell, "declare -x ANTHROPIC_BASE_URL=\"x\"\n", {{1, 1}}},
      {shell, "typeset -gx ANTHROPIC_BASE_URL=x\n", {{1, 1}}},
      {shell, "if true; then export ANTHROPIC_BASE_URL=x; fi\n", {{1, 1}}},
      {shell, "[ -n \"$Z\" ] && ANTHROPIC_BASE_URL=y\n", {{1, 1}}},
      {shell, "export ANTHROPIC_BASE_URL=\"first\nsecond\"\n", {{1, 2}}},
      {shell, "export \\\n  ANTHROPIC_BASE_URL=x\n", {{1, 2}}},
      {shell, "export ANTHROPIC_BASE_URL=\r\n", {{1, 1}}},  // an empty value still sets it
      {shell, "export ANTHROPIC_BASE_URL=\"$(printf '%s' \"a)b\")\"\nexport ANTHROPIC_BASE_URL=2\n", {{1, 1}, {2, 2}}},
      // Not definitions: comments, longer or shorter names, command prefixes, quotes, unset, no value.
      {shell, "# export ANTHROPIC_BASE_URL=x\n", {}},
      {shell, "  # ANTHROPIC_BASE_URL=x\n", {}},
      {shell, "export ANTHROPIC_BASE_URL_OLD=1\n", {}},
      {shell, "ANTHROPIC_BASE_URL_OLD=1\n", {}},
      {shell, "MY_ANTHROPIC_BASE_URL=1\n", {}},
      {shell, "ANTHROPIC_BASE_URL=x claude\n", {}},
      {shell, "echo ANTHROPIC_BASE_URL=x\n", {}},
      {shell, "echo 'export ANTHROPIC_BASE_URL=x'\n", {}},
      {shell, "alias c='\nexport ANTHROPIC_BASE_URL=x'\n", {}},
      {shell, "unset ANTHROPIC_BASE_URL\n", {}},
      {shell, "export ANTHROPIC_BASE_URL\n", {}},
      {shell, "export -n ANTHROPIC_BASE_URL=x\n", {}},
      {shell, "declare ANTHROPIC_BASE_URL=x\n", {}},
      {shell, "echo $ANTHROPIC_BASE_URL # ANTHROPIC_BASE_URL=x\n", {}},
      // Here-documents are data: an apostrophe in one hides nothing after it.
      {shell, "cat <<EOF\nexport ANTHROPIC_BASE_URL=x\nit's\nEOF\nexport ANTHROPIC_BASE_URL=y\n", {{5, 5}}},
      {shell, "cat <<-'END' >f\n\texport ANTHROPIC_BASE_URL=x\n\tEND\nexport ANTHROPIC_BASE_URL=y\n", {{4, 4}}},
      // fish: exporting "set" and fish's own "export".
      {fish, "set -gx ANTHROPIC_BASE_URL http://x\n", {{1, 1}}},
      {fish, "set -x ANTHROPIC_BASE_URL\n", {{1, 1}}},
      {fish, "set --export --global ANTHROPIC_BASE_URL x\n", {{1, 1}}},
      {fish, "if status is-interactive\n  set -Ux ANTHROPIC_BASE_URL x\nend\n", {{2, 2}}},
      {fish, "export EDITOR=vim ANTHROPIC_BASE_URL=x\n", {{1, 1}}},
      {fish, "set -g ANTHROPIC_BASE_URL x\n", {}},
      {fish, "set -e ANTHROPIC_BASE_URL\n", {}},
      {fish, "set -gu ANTHROPIC_BASE_URL x\n", {}},
      {fish, "set -gx ANTHROPIC_BASE_URL_OLD x\n", {}},
      {fish, "# set -gx ANTHROPIC_BASE_URL x\n", {}},
      {fish, "echo 'it\\'s'; set -gx ANTHROPIC_BASE_URL x\n", {{1, 1}}},
      // fish's universal variables, environment.d and ~/.pam_environment.
      {fish_variables, "# This file contains fish universal variable definitions.\nSETUVAR --export ANTHROPIC_BASE_URL:http\\x3a//x\n", {{2, 2}}},
      {fish_variables, "SETUVAR ANTHROPIC_BASE_URL:x\n", {}},
      {env_file, "PATH=/x\nANTHROPIC_BASE_URL=http://x\n", {{2, 2}}},
      {env_file, "#ANTHROPIC_BASE_URL=x\nANTHROPIC_BASE_URL_OLD=1\n", {}},
      {pam, "ANTHROPIC_BASE_URL DEFAULT=http://x\n", {{1, 1}}},
      {pam, "ANTHROPIC_BASE_URL=http://x\n", {{1, 1}}},
      {pam, "ANTHROPIC_BASE_URL_OLD DEFAULT=x\n", {}},
  };
  for (const AssignmentCase& c : cases) EXPECT_EQ(lines_of(c.text, c.syntax), c.found) << c.text;
}

// function names the enclosing function, or is empty. in_block marks a definition inside a
// compound command. only_assignment means the statement sets nothing else, and alone means no
// other statement shares its lines. In these fish cases in_block stays false even inside function,
// switch and if. A shell function that closed on an earlier line does not leak its name.
TEST(EnvAssignments, FunctionsBlocksAndWhatSharesTheLine) {
  struct Shape {
    StartupSyntax syntax;
    const char* text;
    const char* function;
    bool in_block, only_assignment, alone;
  };
  const Shape shapes[] = {
      {shell, "export ANTHROPIC_BASE_URL=x\n", "", false, true, true},
      {shell, "if [ -n \"$A\" ]; then\n  export ANTHROPIC_BASE_URL=x\nfi\n", "", true, true, true},
      {shell, "relay_on() { export ANTHROPIC_BASE_URL=x; }\n", "relay_on", true, true, false},
      {shell, "function relay_on {\n  export ANTHROPIC_BASE_URL=x\n}\n", "relay_on", true, true, true},
      {shell, "function relay_on() (\n  export ANTHROPIC_BASE_URL=x\n)\n", "relay_on", true, true, true},
      {shell, "case $H in\n  work) export ANTHROPIC_BASE_URL=x ;;\nesac\n", "", true, true, false},
      {shell, "for f in a b; do\n  export ANTHROPIC_BASE_URL=$f\ndone\n", "", true, true, true},
      {shell, "export EDITOR=vim ANTHROPIC_BASE_URL=x\n", "", false, false, true},
      {shell, "export P=/b:$P; export ANTHROPIC_BASE_URL=x; alias ll='ls -l'\n", "", false, true, false},
      {shell, "f() { :; }\nexport ANTHROPIC_BASE_URL=x  # after the function\n", "", false, true, true},
      {fish, "function relay_on\n  set -gx ANTHROPIC_BASE_URL x\nend\n", "relay_on", false, true, true},
      {fish, "switch $h\n  case work\n    set -gx ANTHROPIC_BASE_URL x\nend\n", "", false, true, true},
      {fish, "if true; set -gx ANTHROPIC_BASE_URL x; end\n", "", false, true, false},
  };
  for (const Shape& s : shapes) {
    std::vector<Assignment> found = scan_startup_text(s.text, s.syntax, {url}).assignments;
    ASSERT_EQ(found.size(), 1u) << s.text;
    EXPECT_EQ(found[0].function, s.function) << s.text;
    EXPECT_EQ(found[0].in_block, s.in_block) << s.text;
    EXPECT_EQ(found[0].only_assignment, s.only_assignment) << s.text;
    EXPECT_EQ(found[0].alone, s.alone) << s.text;
  }
}

// Only "." and "source" at start-up level are listed, with paths as written: ~ and $HOME are not
// expanded. A source inside a function body is left out.
TEST(EnvAssignments, SourcedFilesAtStartUpLevelOnly) {
  StartupScan scan = scan_startup_text(
      ". ~/.secrets\n[ -f \"$HOME/.work\" ] && source \"$HOME/.work\"\nf() { . ~/.in-function; }\n", shell, {url});
  EXPECT_EQ(scan.sourced, (std::vector<std::string>{"~/.secrets", "$HOME/.work"}));
}

TEST(EnvAssignments, LongAndOddTextIsScannedInOnePass) {
  // Deep nesting and long lines never exhaust the stack; bytes that are no UTF-8 hide nothing.
  std::string nested = "X=\"";
  for (int i = 0; i < 200000; ++i) nested += "$(\"";
  EXPECT_TRUE(scan_startup_text(nested, shell, {url}).assignments.empty());
  const std::string long_line = "export A=" + std::string(1'000'000, 'a') + "\n\xff\xfe\nexport ANTHROPIC_BASE_URL=x\n";
  EXPECT_EQ(lines_of(long_line, shell), (std::vector<LineRange>{{3, 3}}));
}

// A statement that sets only the name, alone on its line, is commented out with a dated marker,
// and inside a block ": " is put in front so the block still holds a command. When the statement
// sets other names too, only the named one is removed and a note line is added above. When other
// statements share the line, the statement becomes ":" in shell or "true" in fish. CRLF endings
// are kept.
TEST(EnvEdit, OnlyTheNamedAssignmentGoesAndBlocksKeepACommand) {
  struct Edit {
    StartupSyntax syntax;
    const char* text;
    const char* expected;
  };
  // The note line that the edit puts above a partly changed line, with D as the date.
  const std::string note = "# Orvane 于 D 从下一行去掉了 ANTHROPIC_BASE_URL 的设置，原内容备份在 ~/.orvane/repair-backup.txt\n";
  const Edit edits[] = {
      {shell, "export ANTHROPIC_BASE_URL=x\n", "# export ANTHROPIC_BASE_URL=x  # Orvane 于 D 注释\n"},
      {shell, "if true; then\n  export ANTHROPIC_BASE_URL=x\nfi\n",
       "if true; then\n  : # export ANTHROPIC_BASE_URL=x  # Orvane 于 D 注释\nfi\n"},
      {shell, "export EDITOR=vim ANTHROPIC_BASE_URL=x\n", "{note}export EDITOR=vim\n"},
      {shell, "export P=/b:$P; export ANTHROPIC_BASE_URL=x && alias ll='ls -l'\n",
       "{note}export P=/b:$P; : && alias ll='ls -l'\n"},
      {shell, "export A=1 \\\n  ANTHROPIC_BASE_URL=x \\\n  B=2\n", "{note}export A=1 \\\n  \\\n  B=2\n"},
      {shell, "ANTHROPIC_BASE_URL=x B=2\r\n", "# Orvane 于 D 从下一行去掉了 ANTHROPIC_BASE_URL 的设置，原内容备份在 ~/.orvane/repair-backup.txt\r\nB=2\r\n"},
      {shell, "a; export ANTHROPIC_BASE_URL=x\r\n", "{crlf-note}a; : \r\n"},
      {fish, "if true\n  set -gx ANTHROPIC_BASE_URL x\nend\n", "if true\n#   set -gx ANTHROPIC_BASE_URL x  # Orvane 于 D 注释\nend\n"},
      {fish, "set -gx A 1; set -gx ANTHROPIC_BASE_URL x\n", "{note}set -gx A 1; true\n"},
      {pam, "ANTHROPIC_BASE_URL DEFAULT=x\n", "# ANTHROPIC_BASE_URL DEFAULT=x  # Orvane 于 D 注释\n"},
  };
  for (const Edit& e : edits) {
    std::string expected = e.expected;
    // 6 and 11 are the lengths of "{note}" and "{crlf-note}".
    if (size_t at = expected.find("{note}"); at != std::string::npos) expected.replace(at, 6, note);
    if (size_t at = expected.find("{crlf-note}"); at != std::string::npos)
      expected.replace(at, 11, note.substr(0, note.size() - 1) + "\r\n");
    auto found = scan_startup_text(e.text, e.syntax, {url}).assignments;
    // "D" is the date written into markers and notes, and "f" is the file label that the backup
    // entry starts with.
    StartupEdit edit = edit_startup_text(e.text, found, e.syntax, "D", "f");
    EXPECT_EQ(edit.text, expected) << e.text;
    // Scanning the edited text again must find no definition of the name.
    EXPECT_TRUE(lines_of(edit.text, e.syntax).empty()) << edit.text;
    EXPECT_TRUE(edit.backup.starts_with("f:")) << edit.backup;
  }
}

// "export -- NAME=…" and "declare -x -- NAME=…": the name after "--" is what the statement sets, so a
// statement that sets nothing else goes whole, never leaving "export --" (which lists the environment).
TEST(EnvEdit, TheNamesAfterDoubleDashCount) {
  struct Edit {
    const char* text;
    const char* expected;
  };
  const std::string note = "# Orvane 于 D 从下一行去掉了 ANTHROPIC_BASE_URL 的设置，原内容备份在 ~/.orvane/repair-backup.txt\n";
  const Edit edits[] = {
      {"export -- ANTHROPIC_BASE_URL=x\n", "# export -- ANTHROPIC_BASE_URL=x  # Orvane 于 D 注释\n"},
      {"declare -x -- ANTHROPIC_BASE_URL=x\n", "# declare -x -- ANTHROPIC_BASE_URL=x  # Orvane 于 D 注释\n"},
      {"typeset -gx -- ANTHROPIC_BASE_URL=x\n", "# typeset -gx -- ANTHROPIC_BASE_URL=x  # Orvane 于 D 注释\n"},
      {"export -- ANTHROPIC_BASE_URL=x; echo hi\n", "{note}:; echo hi\n"},
      {"if true; then\n  export -- ANTHROPIC_BASE_URL=x\nfi\n",
       "if true; then\n  : # export -- ANTHROPIC_BASE_URL=x  # Orvane 于 D 注释\nfi\n"},
      {"export -- EDITOR=vim ANTHROPIC_BASE_URL=x\n", "{note}export -- EDITOR=vim\n"},
      {"declare -x -- ANTHROPIC_BASE_URL=x KEEP=1\n", "{note}declare -x -- KEEP=1\n"},
  };
  for (const Edit& e : edits) {
    std::string expected = e.expected;
    if (size_t at = expected.find("{note}"); at != std::string::npos) expected.replace(at, 6, note);
    auto found = scan_startup_text(e.text, shell, {url}).assignments;
    ASSERT_EQ(found.size(), 1u) << e.text;
    StartupEdit edit = edit_startup_text(e.text, found, shell, "D", "f");
    EXPECT_EQ(edit.text, expected) << e.text;
    // No "export --" or "declare -x --" may be left with nothing after it.
    EXPECT_EQ(edit.text.find("-- \n"), std::string::npos) << edit.text;
    EXPECT_TRUE(lines_of(edit.text, shell).empty()) << edit.text;
  }
}

TEST(EnvEdit, CommentedLineKeepsTheOriginalBehindTheMarker) {
  // The marker follows two spaces. A trailing "\r" is moved after the marker, so a CRLF line stays
  // CRLF.
  EXPECT_EQ(commented_out("export A=1", "2026-12-16"), "# export A=1  # Orvane 于 2026-12-16 注释");
  EXPECT_EQ(commented_out("A=1\r", "2026-12-16"), "# A=1  # Orvane 于 2026-12-16 注释\r");
}

}  // namespace
}  // namespace orvane
