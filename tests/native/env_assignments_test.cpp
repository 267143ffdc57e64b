#include <gtest/gtest.h>

#include "diagnosis/env_assignments.h"
#include "diagnosis/env_repair.h"

namespace orvane {
namespace {

using enum StartupSyntax;
constexpr std::string_view url = "ANTHROPIC_BASE_URL";

struct Case {
  StartupSyntax syntax;
  const char* text;
  std::vector<LineRange> found;
};

TEST(EnvAssignments, RealAssignmentsOnly) {
  const Case cases[] = {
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
      {shell, "declare ANTHROPIC_BASE_URL=x\n", {}},
      {shell, "echo $ANTHROPIC_BASE_URL # ANTHROPIC_BASE_URL=x\n", {}},
      // fish: only exporting "set".
      {fish, "set -gx ANTHROPIC_BASE_URL http://x\n", {{1, 1}}},
      {fish, "set -x ANTHROPIC_BASE_URL\n", {{1, 1}}},
      {fish, "set --export --global ANTHROPIC_BASE_URL x\n", {{1, 1}}},
      {fish, "if status is-interactive\n  set -Ux ANTHROPIC_BASE_URL x\nend\n", {{2, 2}}},
      {fish, "set -g ANTHROPIC_BASE_URL x\n", {}},
      {fish, "set -e ANTHROPIC_BASE_URL\n", {}},
      {fish, "set -gx ANTHROPIC_BASE_URL_OLD x\n", {}},
      {fish, "# set -gx ANTHROPIC_BASE_URL x\n", {}},
      // environment.d and ~/.pam_environment.
      {env_file, "PATH=/x\nANTHROPIC_BASE_URL=http://x\n", {{2, 2}}},
      {env_file, "#ANTHROPIC_BASE_URL=x\nANTHROPIC_BASE_URL_OLD=1\n", {}},
      {pam, "ANTHROPIC_BASE_URL DEFAULT=http://x\n", {{1, 1}}},
      {pam, "ANTHROPIC_BASE_URL=http://x\n", {{1, 1}}},
      {pam, "ANTHROPIC_BASE_URL_OLD DEFAULT=x\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(assignments_of(c.text, url, c.syntax), c.found) << c.text;
}

TEST(EnvAssignments, CommentedLineKeepsTheOriginalBehindTheMarker) {
  EXPECT_EQ(commented_out("export A=1", "2026-12-16"), "# export A=1  # Orvane 于 2026-12-16 注释");
  EXPECT_EQ(commented_out("A=1\r", "2026-12-16"), "# A=1  # Orvane 于 2026-12-16 注释\r");
  // What was commented out is no definition any more, in every syntax.
  for (StartupSyntax syntax : {shell, fish, env_file, pam}) {
    std::string line = syntax == fish ? "set -gx ANTHROPIC_BASE_URL x" : "ANTHROPIC_BASE_URL=x";
    EXPECT_TRUE(assignments_of(commented_out(line, "2026-12-16"), url, syntax).empty()) << line;
  }
}

}  // namespace
}  // namespace orvane
