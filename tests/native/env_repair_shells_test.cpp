// Start-up files as users write them, repaired and then run for real: every file still passes its shell's
// syntax check, a new shell still has every other variable and alias, and only the named variable is
// gone. One test per file, so the shells of different rows run side by side.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "catalogue/probe.h"
#include "diagnosis/env_repair.h"
#include "support/doctor_place.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kShellKey = "sk-shell-table-0123456789abcdef";

enum class Setup { plain, hard_link, symlink };

struct ShellRow {
  const char* name;
  const char* sh;    // ~/.bashrc and ~/.zshrc (nullptr: none)
  const char* fish;  // ~/.config/fish/config.fish (nullptr: none)
  std::vector<std::pair<const char*, const char*>> more_files = {};  // other files under HOME
  Setup setup = Setup::plain;
  bool at_start_up = true;  // false: only a function sets it, which no repair touches
};

// Every row also sets EDITOR=vim and KEEP_ME=yes and the alias ll after the named variable.
const std::vector<ShellRow>& rows() {
  static const std::vector<ShellRow> all = {
      {"lone_export_in_if",
       "if [ -z \"$NO_KEYS\" ]; then\n  export OPENAI_API_KEY={key}\nfi\nexport EDITOR=vim KEEP_ME=yes\nalias ll='ls -l'\n",
       "if not set -q NO_KEYS\n  set -gx OPENAI_API_KEY {key}\nend\nset -gx EDITOR vim\nset -gx KEEP_ME yes\nalias ll 'ls -l'\n"},
      {"inside_a_function",
       "relay_on() { export OPENAI_API_KEY={key}; }\nexport EDITOR=vim KEEP_ME=yes\nalias ll='ls -l'\n",
       "function relay_on\n  set -gx OPENAI_API_KEY {key}\nend\nset -gx EDITOR vim\nset -gx KEEP_ME yes\nalias ll 'ls -l'\n",
       {}, Setup::plain, false},
      {"in_case",
       "case \"$TERM\" in\n  *)\n    export OPENAI_API_KEY={key}\n    ;;\nesac\nexport EDITOR=vim KEEP_ME=yes\nalias ll='ls -l'\n",
       "switch \"$TERM\"\n  case '*'\n    set -gx OPENAI_API_KEY {key}\nend\nset -gx EDITOR vim\nset -gx KEEP_ME yes\nalias ll 'ls -l'\n"},
      {"several_assignments",
       "export EDITOR=vim OPENAI_API_KEY={key} KEEP_ME=yes\nalias ll='ls -l'\n",
       "export EDITOR=vim OPENAI_API_KEY={key} KEEP_ME=yes\nalias ll 'ls -l'\n"},
      {"several_commands_on_a_line",
       "export EDITOR=vim; export OPENAI_API_KEY={key} && export KEEP_ME=yes; alias ll='ls -l'\n",
       "set -gx EDITOR vim; set -gx OPENAI_API_KEY {key} && set -gx KEEP_ME yes; alias ll 'ls -l'\n"},
      {"continued_statement",
       "export EDITOR=vim \\\n  OPENAI_API_KEY={key} \\\n  KEEP_ME=yes\nalias ll='ls -l'\n",
       "export EDITOR=vim \\\n  OPENAI_API_KEY={key} \\\n  KEEP_ME=yes\nalias ll 'ls -l'\n"},
      // A comment at each line's end keeps the "\r" out of the values, as such files must to work at all.
      {"crlf_lines",
       "export OPENAI_API_KEY={key} #\r\nexport EDITOR=vim; export KEEP_ME=yes #\r\nalias ll='ls -l' #\r\n", nullptr},
      {"here_document",
       "cat >/dev/null <<EOF\nit's only text\nexport OPENAI_API_KEY=not-this-one\nEOF\nexport OPENAI_API_KEY={key}\nexport EDITOR=vim KEEP_ME=yes\nalias ll='ls -l'\n",
       nullptr},
      {"a_byte_that_is_no_utf8",
       "# caf\xe9\nexport OPENAI_API_KEY={key}\nexport EDITOR=vim KEEP_ME=yes\nalias ll='ls -l'\n",
       "# caf\xe9\nset -gx OPENAI_API_KEY {key}\nset -gx EDITOR vim\nset -gx KEEP_ME yes\nalias ll 'ls -l'\n"},
      {"sourced_secrets",
       "[ -f ~/.secrets ] && . ~/.secrets\nexport EDITOR=vim\nalias ll='ls -l'\n",
       "source ~/.secrets.fish\nset -gx EDITOR vim\nalias ll 'ls -l'\n",
       {{".secrets", "export OPENAI_API_KEY={key}\nexport KEEP_ME=yes\n"},
        {".secrets.fish", "set -gx OPENAI_API_KEY {key}\nset -gx KEEP_ME yes\n"}}},
      // The name after "--" is what these set; a bare "export --" left behind would list the environment.
      {"export_double_dash", "export -- OPENAI_API_KEY={key}\nexport EDITOR=vim KEEP_ME=yes\nalias ll='ls -l'\n", nullptr},
      {"declare_x_double_dash",
       "declare -x -- OPENAI_API_KEY={key}; export -- EDITOR=vim KEEP_ME=yes\nalias ll='ls -l'\n", nullptr},
      {"double_dash_with_others", "export -- EDITOR=vim OPENAI_API_KEY={key} KEEP_ME=yes\nalias ll='ls -l'\n", nullptr},
      {"hard_link", "export OPENAI_API_KEY={key}\nexport EDITOR=vim KEEP_ME=yes\nalias ll='ls -l'\n",
       "set -gx OPENAI_API_KEY {key}\nset -gx EDITOR vim\nset -gx KEEP_ME yes\nalias ll 'ls -l'\n", {}, Setup::hard_link},
      {"symlinked_dotfile", "export OPENAI_API_KEY={key}\nexport EDITOR=vim KEEP_ME=yes\nalias ll='ls -l'\n",
       "set -gx OPENAI_API_KEY {key}\nset -gx EDITOR vim\nset -gx KEEP_ME yes\nalias ll 'ls -l'\n", {}, Setup::symlink},
  };
  return all;
}

std::string with_key(std::string text) {
  for (size_t at; (at = text.find("{key}")) != std::string::npos;) text.replace(at, 5, kShellKey);
  return text;
}

struct Shell {
  const char* program;
  fs::path file;  // under HOME
  std::string listing;  // prints the variables and the alias in a new interactive shell
};

const std::vector<Shell>& shells() {
  static const std::vector<Shell> all = {
      {"/bin/bash", ".bashrc", "printf '%s|%s|%s\\n' \"${OPENAI_API_KEY-unset}\" \"$EDITOR\" \"$KEEP_ME\"; alias ll"},
      {"/usr/bin/zsh", ".zshrc", "printf '%s|%s|%s\\n' \"${OPENAI_API_KEY-unset}\" \"$EDITOR\" \"$KEEP_ME\"; alias ll"},
      {"/usr/bin/fish", ".config/fish/config.fish",
       "set -q OPENAI_API_KEY; and set k $OPENAI_API_KEY; or set k unset; printf '%s|%s|%s\\n' $k $EDITOR $KEEP_ME; functions -q ll; and echo ll"},
  };
  return all;
}

// The last line that holds the variables, and whether the alias was found.
std::string new_shell_shows(const Shell& shell, const fs::path& home) {
  RunOptions options;
  options.set_vars = {{"HOME", home.string()}, {"PATH", "/usr/bin:/bin"}};
  options.new_session = true;
  auto run = run_with_time_limit({shell.program, "-ic", shell.listing}, 20, options);
  if (!run) return "<no answer>";
  std::string shown;
  for (std::string_view out = run->out; !out.empty();) {
    std::string_view line = out.substr(0, out.find('\n'));
    out.remove_prefix(std::min(out.size(), line.size() + 1));
    if (line.starts_with("declare -x ") || line.starts_with("export ") || line.starts_with("typeset -x ") ||
        line.starts_with("HOME="))
      return "<the shell listed its environment>";
    if (line.find('|') != std::string_view::npos) shown = line;
    if (line.starts_with("ll") || line.starts_with("alias ll=")) shown += " +ll";
  }
  return shown;
}

void PrintTo(const ShellRow& row, std::ostream* out) {
  *out << row.name;
}

class RepairedStartupFile : public ::testing::TestWithParam<ShellRow> {};

TEST_P(RepairedStartupFile, StillRunsWithOnlyTheVariableGone) {
  const ShellRow& row = GetParam();
  test::DoctorPlace place;
  test::TempDir system_root;  // no system files
  std::vector<const Shell*> used;
  for (const Shell& shell : shells()) {
    const char* text = shell.file.extension() == ".fish" ? row.fish : row.sh;
    if (!text || !fs::exists(shell.program)) continue;
    used.push_back(&shell);
    const fs::path file = place.home.path() / shell.file;
    const fs::path kept = place.home.path() / "dotfiles" / shell.file.filename();
    if (row.setup == Setup::plain) {
      place.write(shell.file, with_key(text));
    } else {
      place.write(fs::path("dotfiles") / shell.file.filename(), with_key(text));
      fs::create_directories(file.parent_path());
      if (row.setup == Setup::hard_link)
        fs::create_hard_link(kept, file);
      else
        fs::create_symlink(kept, file);
    }
  }
  for (const auto& [relative, text] : row.more_files) place.write(relative, with_key(text));
  if (used.empty()) GTEST_SKIP() << "none of bash, zsh and fish is installed";

  const std::string before = row.at_start_up ? std::string(kShellKey) + "|vim|yes +ll" : "unset|vim|yes +ll";
  for (const Shell* shell : used) ASSERT_EQ(new_shell_shows(*shell, place.home.path()), before) << shell->program;

  auto repaired = clear_env_variable("OPENAI_API_KEY", {place.home.path(), system_root.path()});
  ASSERT_TRUE(repaired) << repaired.error();
  if (!row.at_start_up) {
    EXPECT_EQ(*repaired, "没有找到 OPENAI_API_KEY 的定义，无需清除。");
  }

  for (const Shell* shell : used) {
    const fs::path file = place.home.path() / shell->file;
    std::vector<std::string> check{shell->program, "-n", file.string()};
    if (std::string_view(shell->program).ends_with("fish")) check[1] = "--no-execute";
    auto parsed = run_with_time_limit(check, 20);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->exit_status, 0) << shell->program << ": " << parsed->err << test::read_file(file).value_or("");
    EXPECT_EQ(new_shell_shows(*shell, place.home.path()), "unset|vim|yes +ll")
        << shell->program << "\n" << test::read_file(file).value_or("");
    if (row.setup == Setup::hard_link) {
      EXPECT_EQ(fs::hard_link_count(file), 2u) << "the link to ~/dotfiles stays";
      EXPECT_EQ(test::read_file(file), test::read_file(place.home.path() / "dotfiles" / shell->file.filename()));
    }
    if (row.setup == Setup::symlink) {
      EXPECT_TRUE(fs::is_symlink(file));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, RepairedStartupFile, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<ShellRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane
