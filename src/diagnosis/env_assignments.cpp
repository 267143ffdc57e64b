#include "diagnosis/env_assignments.h"

#include <algorithm>
#include <string>

namespace orvane {
namespace {

struct Statement {
  std::vector<std::string> words;  // as written, quotes kept
  LineRange lines;
};

// Splits shell-like text into simple statements: newlines, ";", "&", "|" and parentheses end one;
// quotes, backslashes and "#" comments follow the shell's rules; a backslash-newline continues it.
std::vector<Statement> statements_of(std::string_view text) {
  std::vector<Statement> out;
  Statement current;
  std::string word;
  bool in_word = false;
  char quote = 0;
  size_t line = 1;

  auto end_word = [&] {
    if (!in_word) return;
    current.words.push_back(std::move(word));
    word.clear();
    in_word = false;
  };
  auto end_statement = [&] {
    end_word();
    if (!current.words.empty()) {
      current.lines.last = line;
      out.push_back(std::move(current));
    }
    current = {};
  };
  auto add = [&](char c) {
    if (!in_word && current.words.empty()) current.lines.first = line;
    in_word = true;
    word += c;
  };

  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote != 0) {
      if (c == '\n') ++line;
      if (c == '\\' && quote != '\'' && i + 1 < text.size()) {
        word += c;
        c = text[++i];
        if (c == '\n') ++line;
      } else if (c == quote) {
        quote = 0;
      }
      word += c;
      continue;
    }
    switch (c) {
      case '\n':
        end_statement();
        ++line;
        break;
      case ' ':
      case '\t':
      case '\r':
        end_word();
        break;
      case ';':
      case '&':
      case '|':
      case '(':
      case ')':
        end_statement();
        break;
      case '#':
        if (in_word) {
          add(c);
        } else {
          while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
        }
        break;
      case '\\':
        if (i + 1 < text.size() && text[i + 1] == '\n') {
          ++i;
          ++line;
        } else if (i + 1 < text.size()) {
          add(c);
          add(text[++i]);
        }
        break;
      case '\'':
      case '"':
      case '`':
        add(c);
        quote = c;
        break;
      default:
        add(c);
    }
  }
  end_statement();
  return out;
}

bool is_name_char(char c, bool first) {
  return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (!first && c >= '0' && c <= '9');
}

// "NAME=…" for any valid variable name.
bool is_assignment_word(std::string_view word) {
  size_t eq = word.find('=');
  if (eq == 0 || eq == std::string_view::npos) return false;
  for (size_t i = 0; i < eq; ++i)
    if (!is_name_char(word[i], i == 0)) return false;
  return true;
}

bool assigns_word(std::string_view word, std::string_view name) {
  return word.size() > name.size() && word.starts_with(name) && word[name.size()] == '=';
}

// Words that only open a block or negate; the statement proper follows them.
size_t skip_keywords(const std::vector<std::string>& words) {
  static constexpr std::string_view keywords[] = {"then",  "do",  "else", "{",  "!",
                                                  "begin", "and", "or",   "not"};
  size_t at = 0;
  while (at < words.size() && std::ranges::find(keywords, words[at]) != std::end(keywords)) ++at;
  return at;
}

bool shell_assigns(const std::vector<std::string>& words, std::string_view name) {
  size_t at = skip_keywords(words);
  if (at == words.size()) return false;
  const std::string& command = words[at];
  if (command == "export" || command == "declare" || command == "typeset") {
    bool exported = command == "export";
    for (size_t i = at + 1; i < words.size(); ++i) {
      std::string_view word = words[i];
      if (word.starts_with('-')) {
        exported = exported || (!word.starts_with("--") && word.find('x') != std::string_view::npos);
      } else if (assigns_word(word, name)) {
        return exported;
      }
    }
    return false;
  }
  // Plain assignments count only when no command follows them: "NAME=1 cmd" sets NAME for cmd alone.
  bool found = false;
  for (size_t i = at; i < words.size(); ++i) {
    if (!is_assignment_word(words[i])) return false;
    found = found || assigns_word(words[i], name);
  }
  return found;
}

// fish: "set" with an export flag (-x, -gx, -Ux, --export), not erasing or querying, naming the variable.
bool fish_assigns(const std::vector<std::string>& words, std::string_view name) {
  size_t at = skip_keywords(words);
  if (at == words.size() || words[at] != "set") return false;
  bool exported = false;
  for (size_t i = at + 1; i < words.size(); ++i) {
    std::string_view word = words[i];
    if (word == "--export") {
      exported = true;
    } else if (word == "--erase" || word == "--query") {
      return false;
    } else if (word.starts_with("--")) {
      continue;
    } else if (word.starts_with('-')) {
      if (word.find_first_of("eq") != std::string_view::npos) return false;
      exported = exported || word.find('x') != std::string_view::npos;
    } else {
      return exported && word == name;
    }
  }
  return false;
}

// environment.d: "NAME=VALUE" lines. ~/.pam_environment: "NAME DEFAULT=… OVERRIDE=…" or "NAME=VALUE".
bool line_assigns(const std::vector<std::string>& words, std::string_view name, StartupSyntax syntax) {
  if (words.empty()) return false;
  if (assigns_word(words[0], name)) return true;
  return syntax == StartupSyntax::pam && words[0] == name && words.size() > 1 &&
         std::ranges::all_of(words.begin() + 1, words.end(), [](const std::string& w) {
           return w.starts_with("DEFAULT=") || w.starts_with("OVERRIDE=");
         });
}

}  // namespace

std::vector<LineRange> assignments_of(std::string_view text, std::string_view name, StartupSyntax syntax) {
  std::vector<LineRange> found;
  if (name.empty()) return found;
  for (const Statement& statement : statements_of(text)) {
    bool assigns = false;
    switch (syntax) {
      case StartupSyntax::shell:
        assigns = shell_assigns(statement.words, name);
        break;
      case StartupSyntax::fish:
        assigns = fish_assigns(statement.words, name);
        break;
      case StartupSyntax::env_file:
      case StartupSyntax::pam:
        assigns = line_assigns(statement.words, name, syntax);
        break;
    }
    if (assigns) found.push_back(statement.lines);
  }
  return found;
}

}  // namespace orvane
