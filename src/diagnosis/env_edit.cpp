/*
 * Builds the new text of one start-up file with chosen assignments taken out, plus a backup of
 * every line it touches. edit_startup_text passes each assignment to an Editor, which never
 * changes the text as it goes but records splices against the original: commented lines, a no-op
 * in place of a statement, a removed word, or a note line inserted above. finish() sorts the
 * splices and copies the original around them in one pass, so every offset in an Assignment stays
 * valid for the whole edit. The Editor holds only a view of the text, so the text passed in must
 * outlive it.
 */
#include "diagnosis/env_edit.h"

#include <algorithm>
#include <set>

namespace orvane {
namespace {

// One splice: `length` bytes at offset `at` of the original become `text`; a length of 0 is a pure
// insertion.
struct Replacement {
  size_t at, length;
  std::string text;
};

size_t start_of_line(std::string_view t, size_t i) {
  // For an `i` at the start of a line the search begins at i-1, finds the "\n" just before it and
  // returns `i` itself.
  size_t nl = i == 0 ? std::string_view::npos : t.rfind('\n', i - 1);
  return nl == std::string_view::npos ? 0 : nl + 1;
}

// The end of the line holding `i`, before its "\n".
size_t end_of_line(std::string_view t, size_t i) {
  // With no later "\n", the line ends at the end of the text.
  return std::min(t.find('\n', i), t.size());
}

bool blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view indentation(std::string_view line) {
  return line.substr(0, std::min(line.find_first_not_of(" \t"), line.size()));
}

class Editor {
 public:
  Editor(std::string_view text, StartupSyntax syntax, std::string_view date, std::string_view label)
      : t_(text), syntax_(syntax), date_(date), label_(label) {}

  void remove(const Assignment& a) {
    // Syntaxes other than shell and fish always have whole lines commented out, as there is no
    // statement to split.
    const bool by_line = syntax_ != StartupSyntax::shell && syntax_ != StartupSyntax::fish;
    back_up(a);
    // Commented lines get no note above, since the marker is on the line itself.
    if (by_line || (a.only_assignment && a.alone)) return comment_lines(a);
    if (a.only_assignment) {
      // "; export NAME=…; …" becomes "; :; …" ("true" in fish): the list keeps a command there.
      std::string no_op = syntax_ == StartupSyntax::fish ? "true" : ":";
      if (a.statement_end < t_.size() && t_[a.statement_end] == '\r') no_op += ' ';
      // Only the statement's own span is replaced; the rest of the line stays as it was.
      edits_.push_back({a.statement_begin, a.statement_end - a.statement_begin, no_op});
    } else {
      remove_word(a);
    }
    note_above(a);
  }

  StartupEdit finish() {
    // Sorting by offset, then by length, puts a zero-length note ahead of a replacement that
    // starts on the same line.
    std::stable_sort(edits_.begin(), edits_.end(), [](const Replacement& x, const Replacement& y) {
      return x.at != y.at ? x.at < y.at : x.length < y.length;  // a line put above comes before what follows
    });
    StartupEdit out;
    out.text.reserve(t_.size() + 256 * edits_.size());
    size_t copied = 0;
    for (const Replacement& r : edits_) {
      // A splice that starts inside text already replaced is dropped, so no range is written
      // twice.
      if (r.at < copied) continue;  // overlaps an earlier change: never made by remove()
      out.text.append(t_.substr(copied, r.at - copied));
      out.text += r.text;
      copied = r.at + r.length;
    }
    out.text.append(t_.substr(copied));
    out.backup = std::move(backup_);
    return out;
  }

 private:
  std::string_view t_;
  StartupSyntax syntax_;
  std::string_view date_, label_;
  std::vector<Replacement> edits_;
  std::set<size_t> noted_lines_, backed_up_lines_;
  std::string backup_;

  void back_up(const Assignment& a) {
    size_t number = a.lines.first;
    // Walks from the line holding statement_begin through the line holding statement_end,
    // numbering lines from a.lines.first.
    for (size_t at = start_of_line(t_, a.statement_begin); at <= a.statement_end && at < t_.size(); ++number) {
      const size_t end = end_of_line(t_, at);
      // Keyed by line start, so a line shared by two removed assignments is backed up once.
      if (backed_up_lines_.insert(at).second)
        backup_ += std::string(label_) + ":" + std::to_string(number) + ": " + std::string(t_.substr(at, end - at)) + "\n";
      at = end + 1;
    }
  }

  void comment_lines(const Assignment& a) {
    bool first = true;
    for (size_t at = start_of_line(t_, a.statement_begin); at <= a.statement_end && at < t_.size(); first = false) {
      const size_t end = end_of_line(t_, at);
      std::string_view line = t_.substr(at, end - at);
      std::string text = commented_out(line, date_);
      // Only the first line of a statement inside a block gets the ":": "  export X=1" becomes "
      // : # export X=1  # Orvane 于 <date> 注释".
      if (first && a.in_block) {
        // The no-op keeps "if …; then", a function body or a case branch from being left empty.
        std::string_view indent = indentation(line);
        text = std::string(indent) + ": " + commented_out(line.substr(indent.size()), date_);
      }
      edits_.push_back({at, line.size(), std::move(text)});
      at = end + 1;
    }
  }

  // "NAME=value" goes with the blanks that separated it from the word before (or, first on its line, from
  // the word after), so "export A=1 NAME=2 B=3" reads "export A=1 B=3".
  void remove_word(const Assignment& a) {
    size_t begin = a.word_begin, end = a.word_end;
    size_t before = begin;
    while (before > 0 && blank(t_[before - 1])) --before;
    // Blanks before the word are taken when there are some and the word is not first on its line;
    // otherwise blanks after it go, so "NAME=2 B=3" at a line start leaves "B=3" with no leading
    // space.
    if (before > 0 && t_[before - 1] != '\n' && before < begin) {
      begin = before;
    } else {
      while (end < t_.size() && blank(t_[end])) ++end;
    }
    edits_.push_back({begin, end - begin, ""});
  }

  void note_above(const Assignment& a) {
    if (!a.fresh_line) return;
    const size_t line = start_of_line(t_, a.statement_begin);
    // A line holding several removed assignments gets a single note, naming the first one removed.
    if (!noted_lines_.insert(line).second) return;
    const size_t end = end_of_line(t_, line);
    // On a CRLF line the note also ends in "\r\n", keeping that region's line endings uniform.
    const bool crlf = end > line && t_[end - 1] == '\r';
    std::string note = std::string(indentation(t_.substr(line, end - line))) + "# Orvane 于 " + std::string(date_) +
                       " 从下一行去掉了 " + a.name + " 的设置，原内容备份在 ~/.orvane/repair-backup.txt" +
                       (crlf ? "\r\n" : "\n");
    edits_.push_back({line, 0, std::move(note)});
  }
};

}  // namespace

std::string commented_out(std::string_view line, std::string_view date) {
  // The "\r" is moved past the marker, so the marker stays on the line and the line keeps its CRLF
  // ending.
  const bool cr = line.ends_with('\r');
  if (cr) line.remove_suffix(1);
  return "# " + std::string(line) + "  # Orvane 于 " + std::string(date) + " 注释" + (cr ? "\r" : "");
}

StartupEdit edit_startup_text(std::string_view text, const std::vector<Assignment>& removed, StartupSyntax syntax,
                              std::string_view date, std::string_view label) {
  Editor editor(text, syntax, date, label);
  for (const Assignment& a : removed) editor.remove(a);
  return editor.finish();
}

}  // namespace orvane
