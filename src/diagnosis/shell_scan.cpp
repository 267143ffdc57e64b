/*
 * Walks a shell start-up file once, byte by byte, splitting it into simple commands and reporting
 * each through a callback with its block nesting, enclosing function and line position.
 * Scanner::run dispatches on each byte: blanks, comments and separators end or continue the
 * current command, parentheses and keywords push and pop Frames, and everything else becomes a
 * word through scan_word, which skips quoted and nested parts with skip_single and skip_nested.
 * Words gather in command_ until a separator, newline or closing keyword makes finish_command
 * compute the line flags, call the callback and reset. Here-documents noted on a line are skipped
 * only after its newline.
 */
#include "diagnosis/shell_scan.h"

#include <algorithm>
#include <string>

namespace orvane {
namespace {

using enum ScriptSyntax;

bool ends_at(std::string_view t, size_t i) {
  // A lone \r inside a line ends nothing; only a \r before \n or at the end of the text does, so
  // CRLF files end lines where LF files do.
  return i >= t.size() || t[i] == '\n' || (t[i] == '\r' && (i + 1 == t.size() || t[i + 1] == '\n'));
}

bool is_blank_at(std::string_view t, size_t i) {
  // Callers pass an index inside the text; a \r is blank only as part of a line end.
  return t[i] == ' ' || t[i] == '\t' || (t[i] == '\r' && ends_at(t, i + 1));
}

size_t line_start(std::string_view t, size_t i) {
  // The line begins after the previous \n, or at 0: for "ab\ncd" and i = 4, rfind from 3 finds 2,
  // giving 3.
  size_t nl = i == 0 ? std::string_view::npos : t.rfind('\n', i - 1);
  return nl == std::string_view::npos ? 0 : nl + 1;
}

// Past the closing quote of a '…' string whose opening quote ends at `i`. fish lets \' and \\ stand for
// themselves inside; sh does not ($'…' does, `escapes`).
size_t skip_single(std::string_view t, size_t i, bool escapes) {
  // An unterminated string runs to the end of the text.
  while (i < t.size()) {
    if (escapes && t[i] == '\\' && i + 1 < t.size()) {
      i += 2;
    } else if (t[i] == '\'') {
      return i + 1;
    } else {
      ++i;
    }
  }
  return t.size();
}

enum class Nest : char { code, dquote, backtick, brace };

// Past the end of the construct whose opener ends at `i`: "…", `…`, ${…} or the code of $(…), (…),
// $((…)). Nesting is kept on a stack of its own.
size_t skip_nested(std::string_view t, size_t i, Nest first, ScriptSyntax syntax, std::vector<Nest>& stack) {
  // The stack restarts with only the opener, so whatever an earlier call left behind does not
  // count; the loop ends when the opener's own closer pops it.
  stack.assign(1, first);
  const size_t n = t.size();
  while (i < n && !stack.empty()) {
    const char c = t[i];
    const char next = i + 1 < n ? t[i + 1] : '\0';
    const Nest top = stack.back();
    // A backslash takes the next byte in every context, backquotes included; the index may step
    // past the end, which the final min clamps.
    if (c == '\\') {
      i += 2;
      continue;
    }
    // Inside backquotes only the closing backquote matters; nothing else nests.
    if (top == Nest::backtick) {
      if (c == '`') stack.pop_back();
      ++i;
      continue;
    }
    // Inside double quotes only "$(" (and in sh "${" and backquotes) open nested parts; single
    // quotes and # are plain text.
    if (top == Nest::dquote) {
      if (c == '"') {
        stack.pop_back();
      } else if (c == '$' && next == '(') {
        stack.push_back(Nest::code);
        // With the shared ++i below, both bytes of "$(" are passed.
        ++i;
      } else if (syntax == sh && c == '$' && next == '{') {
        stack.push_back(Nest::brace);
        ++i;
      } else if (syntax == sh && c == '`') {
        stack.push_back(Nest::backtick);
      }
      ++i;
      continue;
    }
    // Code, or the inside of ${…}.
    if ((top == Nest::code && c == ')') || (top == Nest::brace && c == '}')) {
      stack.pop_back();
      ++i;
    } else if (c == '\'') {
      // fish lets \' stand inside single quotes, sh does not; sh's escaping form is $'…' just
      // below.
      i = skip_single(t, i + 1, syntax == fish);
    } else if (syntax == sh && c == '$' && next == '\'') {
      i = skip_single(t, i + 2, true);
    } else if (c == '"') {
      stack.push_back(Nest::dquote);
      ++i;
    } else if (syntax == sh && c == '`') {
      stack.push_back(Nest::backtick);
      ++i;
    } else if (syntax == sh && c == '$' && next == '{') {
      stack.push_back(Nest::brace);
      i += 2;
    } else if (c == '(') {
      stack.push_back(Nest::code);
      ++i;
    } else if (top == Nest::code && c == '#' && i > 0 && std::string_view(" \t\n;(|&").find(t[i - 1]) != std::string_view::npos) {
      while (i < n && t[i] != '\n') ++i;
    } else {
      ++i;
    }
  }
  // The index can overshoot after a trailing backslash, so it is clamped to the text length.
  return std::min(i, n);
}

// One open block; pop only removes a frame of the matching kind, so a stray closer for another
// kind changes nothing.
struct Frame {
  char kind;                  // sh: 'i' if, 'l' loop, 'c' case, 'b' braces, 'p' subshell; fish: 'f'
  std::string_view function;  // the name when this block is a function's body
  char case_state = 0;        // 'c' frames: 'h' before "in", 'p' patterns, 'b' a branch's commands
};

// A here-document announced on the current line; its body is skipped once that line ends.
// strip_tabs is set for "<<-".
struct HereDocument {
  std::string delimiter;
  bool strip_tabs;
};

class Scanner {
 public:
  Scanner(std::string_view text, ScriptSyntax syntax, const std::function<void(const ScannedCommand&)>& each)
      : t_(text), syntax_(syntax), each_(each) {}

  // i_ starts at 0 and only moves forward, so each byte is looked at by one branch and the pass is
  // linear.
  void run() {
    const size_t n = t_.size();
    while (i_ < n) {
      const char c = t_[i_];
      const char next = i_ + 1 < n ? t_[i_ + 1] : '\0';
      if (is_blank_at(t_, i_)) {
        ++i_;
      } else if (c == '\\' && next == '\n') {
        // A backslash-newline joins lines, so newline() does not run and the command goes on.
        i_ += 2;
      } else if (c == '#') {
        while (i_ < n && t_[i_] != '\n') ++i_;
      } else if (c == '\n') {
        // i_ moves past the \n before newline(), so here-document bodies are read from the next
        // line.
        ++i_;
        newline();
      } else if (c == ';') {
        // In sh ";;", ";&" and ";;&" end a case branch; the step is 3 for ";;&", 2 for the other
        // two, 1 for a plain ";". A branch end sends the case back to patterns.
        const bool branch_end = syntax_ == sh && (next == ';' || next == '&');
        i_ += branch_end ? (next == ';' && i_ + 2 < n && t_[i_ + 2] == '&' ? 3 : 2) : 1;
        separator(false);
        if (branch_end && in_case('b')) frames_.back().case_state = 'p';
      } else if ((c == '&' || c == '|') && next == c) {
        // "&&" and "||" end the command but let the next line continue the same statement.
        i_ += 2;
        separator(true);
      } else if (c == '&' && next == '>') {
        // "&>file" redirects output; its target is skipped, not kept as a word.
        i_ += 2;
        redirection_target();
      } else if (c == '|' || c == '&') {
        // A single | or &, or "|&", ends the command; only a pipe lets the next line continue.
        i_ += next == '&' ? 2 : 1;
        separator(c == '|');
      } else if (syntax_ == sh && c == '(' && next == '(' && command_.words.empty() && !in_case('p')) {
        // "((" at a command's start, outside case patterns, is kept as one word from the first (
        // to its matching ): the second ( pushes another code level, so "((x=1))" ends after both
        // ).
        word(i_, skip_nested(t_, i_ + 1, Nest::code, syntax_, nest_));  // an arithmetic command
      } else if (syntax_ == sh && c == '(') {
        ++i_;
        open_paren();
      } else if (syntax_ == sh && c == ')') {
        ++i_;
        close_paren();
      } else if ((c == '<' || c == '>') && next == '(' && syntax_ == sh) {
        // "<(cmd)" and ">(cmd)" are kept whole as one word.
        word(i_, skip_nested(t_, i_ + 2, Nest::code, syntax_, nest_));  // process substitution
      } else if (c == '<' || c == '>') {
        redirection();
      } else {
        const size_t begin = i_;
        const size_t end = scan_word(begin);
        // "2>file": the digits name a descriptor, they are no word of the command.
        const bool descriptor = end < n && (t_[end] == '<' || t_[end] == '>') &&
                                std::all_of(t_.begin() + begin, t_.begin() + end, [](char d) { return d >= '0' && d <= '9'; });
        if (descriptor)
          i_ = end;
        else
          word(begin, end);
      }
    }
    // The last command is reported even when the text has no final newline.
    finish_command();
  }

 private:
  std::string_view t_;
  ScriptSyntax syntax_;
  // Only a reference is held; scan_commands keeps the function alive for the single run.
  const std::function<void(const ScannedCommand&)>& each_;
  size_t i_ = 0;
  ScannedCommand command_;
  std::vector<Frame> frames_;
  std::vector<size_t> function_frames_;  // indexes of the frames that are function bodies, innermost last
  std::string_view pending_function_;    // a function whose body is the next block opened
  bool expect_function_name_ = false;    // after "function"
  bool closing_ = false;                 // after a closing keyword: the rest are redirections
  bool header_ = false;                  // a for/case/switch/function head: its words are no command
  bool after_else_ = false;              // fish: "else if" opens no block
  bool continues_ = false;               // the last token was "&&", "||" or "|": the next line goes on
  size_t fresh_line_start_ = 0;          // the start of the last line at which a new statement begins
  std::vector<HereDocument> here_documents_;
  // Counts every word since the last separator, keywords included, so "do" ends a for head only as
  // a statement's first word.
  size_t words_since_separator_ = 0;
  mutable std::vector<Nest> nest_;  // the stack of skip_nested, kept to spare an allocation per quote

  // Only the innermost frame is looked at: a case nested in braces inside a case answers for
  // itself.
  bool in_case(char state) const { return !frames_.empty() && frames_.back().kind == 'c' && frames_.back().case_state == state; }

  // The end of the word that starts at `i`.
  size_t scan_word(size_t i) const {
    const size_t n = t_.size();
    const size_t begin = i;
    while (i < n) {
      const char c = t_[i];
      const char next = i + 1 < n ? t_[i + 1] : '\0';
      // Blanks and operators end a word only outside quotes and substitutions, which are skipped
      // whole, so "a;b" in quotes stays one word.
      if (is_blank_at(t_, i) || c == '\n' || c == ';' || c == '&' || c == '|' || c == '<' || c == '>') break;
      if (c == '\\') {
        i += 2;
      } else if (c == '\'') {
        i = skip_single(t_, i + 1, syntax_ == fish);
      } else if (c == '"') {
        i = skip_nested(t_, i + 1, Nest::dquote, syntax_, nest_);
      } else if (syntax_ == fish && c == '(') {
        i = skip_nested(t_, i + 1, Nest::code, syntax_, nest_);
      } else if (syntax_ == fish) {
        ++i;
      } else if (c == '`') {
        i = skip_nested(t_, i + 1, Nest::backtick, syntax_, nest_);
      } else if (c == '$' && next == '(') {
        i = skip_nested(t_, i + 2, Nest::code, syntax_, nest_);
      } else if (c == '$' && next == '{') {
        i = skip_nested(t_, i + 2, Nest::brace, syntax_, nest_);
      } else if (c == '$' && next == '\'') {
        i = skip_single(t_, i + 2, true);
      } else if (c == ')') {
        break;
      } else if (c == '(') {
        // "name()" ends here; "a=(1 2)", "@(x|y)" and zsh's "*(.)" go on.
        size_t after = i + 1;
        while (after < n && (t_[after] == ' ' || t_[after] == '\t')) ++after;
        // "f()" as a command's first word breaks at ( so open_paren sees the definition; "a=(1 2)"
        // follows an = and skips to its ); a ( at the word's start is left to run().
        const bool definition = i > begin && t_[i - 1] != '=' && command_.words.empty() && after < n && t_[after] == ')';
        if (i == begin || definition) break;
        i = skip_nested(t_, i + 1, Nest::code, syntax_, nest_);
      } else {
        ++i;
      }
    }
    return std::min(i, n);
  }

  void redirection() {
    // "<<<" is a here-string, not a here-document, and here-documents are recognised only in sh.
    const bool here_document = t_.compare(i_, 2, "<<") == 0 && t_.compare(i_, 3, "<<<") != 0 && syntax_ == sh;
    const bool strip_tabs = here_document && t_.compare(i_, 3, "<<-") == 0;
    // Operator bytes are consumed, '-' only for "<<-": ">&2" leaves "2" as the target, "<<-EOF"
    // leaves "EOF".
    while (i_ < t_.size() && std::string_view("<>&|-").find(t_[i_]) != std::string_view::npos &&
           (t_[i_] != '-' || here_document))
      ++i_;
    if (!here_document) return redirection_target();
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
    const size_t end = scan_word(i_);
    std::string delimiter;
    // Quotes and backslashes are dropped, so 'EOF', "EOF" and \EOF all close at a line reading
    // EOF.
    for (char c : t_.substr(i_, end - i_))
      if (c != '\'' && c != '"' && c != '\\') delimiter += c;
    here_documents_.push_back({std::move(delimiter), strip_tabs});
    i_ = end;
  }

  void redirection_target() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
    // At least one byte is taken, so a target scan_word cannot extend still moves the scan;
    // nothing is taken at a line end.
    if (i_ < t_.size() && !ends_at(t_, i_)) i_ = std::max(i_ + 1, scan_word(i_));
    // A continuation only holds while its operator is the last token before the newline; any word
    // or target after it clears it.
    continues_ = false;
  }

  // Skips the bodies of the here-documents begun on the line that just ended.
  void skip_here_documents() {
    // Bodies come in the order their operators appeared; each ends at the first line equal to its
    // delimiter after a trailing \r and, for "<<-", leading tabs are removed. A delimiter that
    // never comes consumes the rest of the text.
    for (const HereDocument& doc : here_documents_) {
      while (i_ < t_.size()) {
        size_t end = t_.find('\n', i_);
        if (end == std::string_view::npos) end = t_.size();
        std::string_view line = t_.substr(i_, end - i_);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (doc.strip_tabs)
          while (line.starts_with('\t')) line.remove_prefix(1);
        i_ = std::min(end + 1, t_.size());
        if (line == doc.delimiter) break;
      }
    }
    here_documents_.clear();
  }

  void newline() {
    // A line after "&&", "||" or "|" continues the statement: nothing is finished and the line
    // does not become fresh; lines inside a head do not either.
    const bool clean = !continues_;
    if (!continues_) separator(false);
    skip_here_documents();
    if (clean && !header_) fresh_line_start_ = i_;
  }

  void separator(bool continues) {
    finish_command();
    closing_ = false;
    // fish heads end with their statement; an sh for head stays open until "do".
    if (syntax_ == fish) header_ = after_else_ = false;
    continues_ = continues;
    words_since_separator_ = 0;
  }

  void push(char kind) {
    // A case frame starts in 'h', before "in". A pending function name passes to this frame and is
    // cleared, so only the next block opened takes it.
    frames_.push_back({kind, pending_function_, kind == 'c' ? 'h' : char(0)});
    if (!pending_function_.empty()) function_frames_.push_back(frames_.size() - 1);
    pending_function_ = {};
  }

  void pop(char kind) {
    if (frames_.empty() || frames_.back().kind != kind) return;
    if (!function_frames_.empty() && function_frames_.back() == frames_.size() - 1) function_frames_.pop_back();
    frames_.pop_back();
  }

  void open_paren() {
    // In a case head or pattern list "(" is the optional opener of a pattern, not a subshell.
    if (in_case('p') || in_case('h') || header_) return;  // "(pattern)" of a case branch
    size_t after = i_;
    while (after < t_.size() && (t_[after] == ' ' || t_[after] == '\t')) ++after;
    const bool empty_parens = after < t_.size() && t_[after] == ')';
    // "name ( )" and "function name ( )": a function definition; its body is the block that follows.
    if (empty_parens && command_.words.size() == 1) pending_function_ = text_of(command_.words.front());
    if (empty_parens && (command_.words.size() == 1 || (command_.words.empty() && !pending_function_.empty()))) {
      reset_command();
      i_ = after + 1;
      return;
    }
    // Otherwise "(" opens a subshell, and the words before it are a command of their own.
    finish_command();
    push('p');
  }

  void close_paren() {
    // In a pattern list ")" closes the patterns and the branch's commands begin.
    if (in_case('p')) {
      frames_.back().case_state = 'b';
      continues_ = false;
      return;
    }
    finish_command();
    pop('p');
    // Words after a subshell's ")" are its redirections and are not collected.
    closing_ = true;
  }

  std::string_view text_of(WordSpan w) const { return t_.substr(w.begin, w.end - w.begin); }

  void word(size_t begin, size_t end) {
    // The scan moves at least one byte even for an empty span, so run() always progresses.
    i_ = std::max(end, begin + 1);
    continues_ = false;
    const std::string_view w = t_.substr(begin, end - begin);
    const bool first = words_since_separator_++ == 0;
    // After "function" the next word is the name: sh keeps it pending for the body block, fish
    // puts it on the frame already pushed; a fish word starting with '-' names no function.
    if (expect_function_name_) {
      expect_function_name_ = false;
      if (syntax_ == sh) {
        pending_function_ = w;
        return;
      }
      if (!frames_.empty() && !w.starts_with('-')) {
        frames_.back().function = w;
        function_frames_.push_back(frames_.size() - 1);
      }
      return;
    }
    if (closing_) return;
    // Case heads and pattern lists yield no commands: "in" starts the patterns, and "esac" there
    // closes the case (an empty case, or after ";;").
    if (syntax_ == sh && (in_case('h') || in_case('p'))) {
      if (in_case('h') && w == "in") frames_.back().case_state = 'p';
      if (in_case('p') && w == "esac") pop('c');
      return;
    }
    if (header_) {
      // sh: a for/select head ends at "do".
      if (syntax_ == sh && w == "do" && first) header_ = false;
      return;
    }
    // Keywords count only as a command's first word, so "echo if" stays a command word for word.
    if (command_.words.empty() && (syntax_ == sh ? sh_keyword(w) : fish_keyword(w))) return;
    if (command_.words.empty()) command_.begin = begin;
    command_.words.push_back({begin, end});
    command_.end = end;
  }

  // A word at the start of a command that opens, continues or closes a block; true when it was one.
  bool sh_keyword(std::string_view w) {
    if (w == "if" || w == "while" || w == "until") {
      // "then", "else", "elif", "do", "!" and "time" are swallowed, so "if ! grep x f" reports the
      // command "grep x f".
      push(w == "if" ? 'i' : 'l');
    } else if (w == "for" || w == "select") {
      push('l');
      header_ = true;
    } else if (w == "case") {
      push('c');
    } else if (w == "{") {
      push('b');
    } else if (w == "fi" || w == "done" || w == "esac" || w == "}") {
      pop(w == "fi" ? 'i' : w == "done" ? 'l' : w == "esac" ? 'c' : 'b');
      closing_ = true;
    } else if (w == "function") {
      expect_function_name_ = true;
    } else if (w != "then" && w != "else" && w != "elif" && w != "do" && w != "!" && w != "time") {
      return false;
    }
    return true;
  }

  bool fish_keyword(std::string_view w) {
    // fish "else if" stays in the existing if frame instead of pushing another; "else" is
    // remembered for the next word.
    const bool else_if = after_else_ && w == "if";
    after_else_ = w == "else";
    // Prefixes such as "and", "not" and "command" are skipped so the real command's first word is
    // reported.
    if (else_if || w == "else" || w == "and" || w == "or" || w == "not" || w == "!" || w == "time" ||
        w == "command" || w == "builtin")
      return true;
    if (w == "if" || w == "while" || w == "begin") {
      push('f');
    } else if (w == "for" || w == "switch" || w == "function") {
      push('f');
      header_ = true;
      expect_function_name_ = w == "function";
    } else if (w == "case") {
      // fish "case" opens no frame; its patterns are a head until the statement ends.
      header_ = true;
    } else if (w == "end") {
      pop('f');
      closing_ = true;
    } else {
      return false;
    }
    return true;
  }

  void finish_command() {
    if (command_.words.empty()) return;
    ScannedCommand& c = command_;
    // Block and function are read from the frames open when the command is finished.
    c.in_block = !frames_.empty();
    c.function = function_frames_.empty() ? std::string_view() : frames_[function_frames_.back()].function;
    const size_t first_line = line_start(t_, c.begin);
    // Only blanks may stand between the start of its first line and the command: "  ls" starts its
    // line, "a; ls" does not.
    c.starts_line = std::all_of(t_.begin() + first_line, t_.begin() + c.begin, [](char ch) { return ch == ' ' || ch == '\t'; });
    // After "a &&\n" the next command's line was not recorded as fresh, so that command is not
    // fresh.
    c.fresh_line = first_line == fresh_line_start_;
    size_t after = c.end;
    while (after < t_.size() && (t_[after] == ' ' || t_[after] == '\t')) ++after;
    // One plain ";" may follow, but ";;" and ";&" are not skipped, so a command ending a case
    // branch does not end its line.
    if (after < t_.size() && t_[after] == ';' && (after + 1 == t_.size() || (t_[after + 1] != ';' && t_[after + 1] != '&'))) {
      ++after;
      while (after < t_.size() && (t_[after] == ' ' || t_[after] == '\t')) ++after;
    }
    if (after < t_.size() && t_[after] == '#')
      while (after < t_.size() && t_[after] != '\n') ++after;
    c.ends_line = ends_at(t_, after) || (after < t_.size() && t_[after] == '\r' && ends_at(t_, after + 1));
    each_(c);
    // A pending function name only lasts until the next command ends.
    pending_function_ = {};
    reset_command();
  }

  void reset_command() {
    command_.words.clear();
    command_.begin = command_.end = 0;
  }
};

}  // namespace

void scan_commands(std::string_view text, ScriptSyntax syntax, const std::function<void(const ScannedCommand&)>& each) {
  // Each call builds a fresh Scanner, so no state carries between texts.
  Scanner(text, syntax, each).run();
}

}  // namespace orvane
