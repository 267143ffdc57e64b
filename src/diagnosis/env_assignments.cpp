#include "diagnosis/env_assignments.h"

#include <algorithm>

#include "diagnosis/shell_scan.h"

namespace orvane {
namespace {

bool is_name_char(char c, bool first) {
  return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (!first && c >= '0' && c <= '9');
}

bool is_name(std::string_view text) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (!is_name_char(text[i], i == 0)) return false;
  return true;
}

// NAME of a "NAME=…" or "NAME+=…" word; empty when the word is no assignment.
std::string_view assigned_name(std::string_view word) {
  size_t eq = word.find('=');
  if (eq == std::string_view::npos) return {};
  std::string_view name = word.substr(0, eq > 0 && word[eq - 1] == '+' ? eq - 1 : eq);
  return is_name(name) ? name : std::string_view();
}

// The text a shell reads from a word, where that is plain: quotes removed and backslashes resolved;
// expansions ("$…", "`…`") are kept as written.
std::string unquoted(std::string_view raw) {
  std::string out;
  char quote = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (quote == 0 && (c == '\'' || c == '"')) {
      quote = c;
    } else if (c == quote) {
      quote = 0;
    } else if (c == '\\' && quote != '\'' && i + 1 < raw.size()) {
      out += raw[++i];
    } else {
      out += c;
    }
  }
  return out;
}

// Line numbers of offsets asked for in increasing order, counted once through the text.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : text_(text) {}
  size_t at(size_t offset) {
    offset = std::min(offset, text_.size());
    if (offset < pos_) {  // never happens in file order; counted afresh to stay right
      pos_ = 0;
      line_ = 1;
    }
    line_ += static_cast<size_t>(std::count(text_.begin() + pos_, text_.begin() + offset, '\n'));
    pos_ = offset;
    return line_;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0, line_ = 1;
};

bool wanted(const std::vector<std::string_view>& names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

class Collector {
 public:
  Collector(std::string_view text, StartupSyntax syntax, const std::vector<std::string_view>& names)
      : text_(text), syntax_(syntax), names_(names), lines_(text) {}

  StartupScan scan() {
    if (syntax_ == StartupSyntax::shell || syntax_ == StartupSyntax::fish)
      scan_commands(text_, syntax_ == StartupSyntax::fish ? ScriptSyntax::fish : ScriptSyntax::sh,
                    [&](const ScannedCommand& c) { command(c); });
    else
      scan_lines();
    return std::move(out_);
  }

 private:
  std::string_view text_;
  StartupSyntax syntax_;
  const std::vector<std::string_view>& names_;
  LineCounter lines_;
  StartupScan out_;
  size_t counted_begin_ = 0;  // the command whose lines `counted_` holds
  LineRange counted_;

  std::string_view word(const WordSpan& w) const { return text_.substr(w.begin, w.end - w.begin); }

  void add(const ScannedCommand& c, std::string_view name, WordSpan span, std::string value, bool only) {
    if (c.begin != counted_begin_ || out_.assignments.empty()) {
      counted_begin_ = c.begin;
      counted_ = {lines_.at(c.begin), lines_.at(c.end - 1)};
    }
    Assignment a;
    a.name = name;
    a.lines = counted_;
    a.statement_begin = c.begin;
    a.statement_end = c.end;
    a.word_begin = span.begin;
    a.word_end = span.end;
    a.value = std::move(value);
    a.only_assignment = only;
    a.alone = c.starts_line && c.ends_line;
    a.fresh_line = c.fresh_line;
    a.in_block = c.in_block && syntax_ == StartupSyntax::shell;
    a.function = c.function;
    out_.assignments.push_back(std::move(a));
  }

  // "NAME=value" words from `first` on: those of wanted names become assignments.
  void assignment_words(const ScannedCommand& c, size_t first, size_t count) {
    for (size_t i = first; i < c.words.size(); ++i) {
      std::string_view w = word(c.words[i]);
      std::string_view name = assigned_name(w);
      if (!name.empty() && wanted(names_, name))
        add(c, name, c.words[i], unquoted(w.substr(w.find('=') + 1)), count == 1);
    }
  }

  void command(const ScannedCommand& c) {
    const std::string_view head = word(c.words.front());
    if (head == "source" || head == ".") {
      if (c.function.empty() && c.words.size() > 1) out_.sourced.push_back(unquoted(word(c.words[1])));
      return;
    }
    if (syntax_ == StartupSyntax::fish)
      fish_command(c, head);
    else
      shell_command(c, head);
  }

  void shell_command(const ScannedCommand& c, std::string_view head) {
    if (head == "export" || head == "declare" || head == "typeset" || head == "local") {
      bool exported = head == "export";
      size_t first = 1, count = 0;
      for (size_t i = 1; i < c.words.size(); ++i) {
        std::string_view w = word(c.words[i]);
        if (count == 0 && (w.starts_with('-') || w.starts_with('+'))) {
          first = i + 1;
          if (w == "--") {  // the end of the options: every word after it is a name or an assignment
            count = c.words.size() - first;
            break;
          }
          if (w.starts_with("-") && w.find('x') != std::string_view::npos) exported = true;
          if (head == "export" && w.find_first_of("nfp") != std::string_view::npos) return;  // unexport, functions, listing
        } else {
          ++count;
        }
      }
      if (exported) assignment_words(c, first, count);
      return;
    }
    // Plain assignments count only when no command follows them: "NAME=1 cmd" sets NAME for cmd alone.
    for (const WordSpan& w : c.words)
      if (assigned_name(word(w)).empty()) return;
    assignment_words(c, 0, c.words.size());
  }

  void fish_command(const ScannedCommand& c, std::string_view head) {
    if (head == "export") {  // fish's own function for "export NAME=value …"
      assignment_words(c, 1, c.words.size() - 1);
      return;
    }
    if (head != "set") return;
    bool exported = false;
    for (size_t i = 1; i < c.words.size(); ++i) {
      std::string_view w = word(c.words[i]);
      if (w == "--export") {
        exported = true;
      } else if (w == "--unexport" || w == "--erase" || w == "--query" || w == "--names" || w == "--show") {
        return;
      } else if (w.starts_with("--")) {
        continue;
      } else if (w.starts_with('-') && w.size() > 1) {
        if (w.find_first_of("equnS") != std::string_view::npos) return;
        exported = exported || w.find('x') != std::string_view::npos;
      } else {
        if (!exported || !wanted(names_, w)) return;
        std::string value;
        for (size_t v = i + 1; v < c.words.size(); ++v) value += (v > i + 1 ? " " : "") + unquoted(word(c.words[v]));
        add(c, w, {c.words[i].begin, c.end}, std::move(value), true);
        return;
      }
    }
  }

  // environment.d "NAME=VALUE", ~/.pam_environment "NAME DEFAULT=… OVERRIDE=…" or "NAME=VALUE", and fish's
  // "SETUVAR --export NAME:VALUE": one setting per line.
  void scan_lines() {
    for (size_t start = 0; start < text_.size();) {
      size_t end = text_.find('\n', start);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view line = text_.substr(start, end - start);
      if (line.ends_with('\r')) line.remove_suffix(1);
      line_setting(start, line);
      start = end + 1;
    }
  }

  void line_setting(size_t start, std::string_view line) {
    size_t lead = line.find_first_not_of(" \t");
    if (lead == std::string_view::npos || line[lead] == '#') return;
    std::string_view rest = line.substr(lead);
    std::string_view name, value;
    if (syntax_ == StartupSyntax::fish_variables) {
      constexpr std::string_view exported = "SETUVAR --export ";
      if (!rest.starts_with(exported)) return;
      rest.remove_prefix(exported.size());
      name = rest.substr(0, rest.find(':'));
      value = rest.substr(std::min(rest.size(), name.size() + 1));
    } else {
      std::string_view first = rest.substr(0, rest.find_first_of(" \t"));
      if (!assigned_name(first).empty()) {
        name = assigned_name(first);
        value = rest.substr(rest.find('=') + 1);
      } else if (syntax_ == StartupSyntax::pam && is_name(first) && first.size() < rest.size()) {
        name = first;
        for (std::string_view option : {"OVERRIDE=", "DEFAULT="}) {
          if (size_t at = rest.find(option); at != std::string_view::npos) {
            value = rest.substr(at + option.size());
            value = value.substr(0, value.find_first_of(" \t"));
          }
        }
        if (value.empty() && rest.find("DEFAULT=") == std::string_view::npos) return;
      }
    }
    if (name.empty() || !wanted(names_, name)) return;
    Assignment a;
    a.name = name;
    a.lines.first = a.lines.last = lines_.at(start);
    a.statement_begin = a.word_begin = start;
    a.statement_end = a.word_end = start + line.size();
    a.value = unquoted(value);
    out_.assignments.push_back(std::move(a));
  }
};

}  // namespace

StartupScan scan_startup_text(std::string_view text, StartupSyntax syntax, const std::vector<std::string_view>& names) {
  return Collector(text, syntax, names).scan();
}

}  // namespace orvane
