#include "formats/toml_scan.h"

#include <algorithm>
#include <cstdint>

#include "formats/escapes.h"

namespace orvane::toml_edit {

bool is_bare_key_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

namespace {

bool is_scalar_char(char c) {
  return is_bare_key_char(c) || c == '+' || c == '.' || c == ':';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  std::expected<Scan, std::string> run() {
    if (s_.starts_with("\xEF\xBB\xBF")) out_.bom = p_ = 3;
    out_.bodies.push_back(Body{});
    int current = 0;
    while (!eof()) {
      const std::size_t line_start = p_;
      skip_ws();
      if (eof()) break;
      if (s_[p_] == '#' || at_newline()) {
        if (!end_of_line()) return failure();
      } else if (s_[p_] == '[') {
        if (!header(line_start, current)) return failure();
      } else {
        Entry e;
        e.line_start = line_start;
        if (!entry(e) || !end_of_line()) return failure();
        e.end = p_;
        out_.bodies[current].entries.push_back(std::move(e));
      }
    }
    return std::move(out_);
  }

 private:
  bool eof() const {
    return p_ >= s_.size();
  }
  bool at(char c) const {
    return p_ < s_.size() && s_[p_] == c;
  }
  bool at_newline() const {
    return at('\n') || (at('\r') && p_ + 1 < s_.size() && s_[p_ + 1] == '\n');
  }

  bool fail(const char* what) {
    if (error_.empty()) error_ = what;
    return false;
  }

  std::unexpected<std::string> failure() const {
    const std::size_t pos = std::min(p_, s_.size());
    const auto line = 1 + std::count(s_.begin(), s_.begin() + static_cast<std::ptrdiff_t>(pos), '\n');
    return std::unexpected("第 " + std::to_string(line) + " 行：" + error_);
  }

  void skip_ws() {
    while (at(' ') || at('\t')) ++p_;
  }

  // Whitespace, an optional comment, then a line break or the end of the text.
  bool end_of_line() {
    skip_ws();
    if (at('#')) {
      while (!eof() && !at_newline()) ++p_;
    }
    if (eof()) return true;
    if (at('\n')) {
      ++p_;
      return true;
    }
    if (at_newline()) {
      p_ += 2;
      return true;
    }
    return fail("行尾有多余的内容");
  }

  // Whitespace, comments and line breaks, as allowed between array elements.
  void skip_array_space() {
    for (;;) {
      skip_ws();
      if (at('#')) {
        while (!eof() && !at_newline()) ++p_;
      }
      if (at('\n')) {
        ++p_;
      } else if (at_newline()) {
        p_ += 2;
      } else {
        return;
      }
    }
  }

  bool header(std::size_t line_start, int& current) {
    Header h;
    h.line_start = line_start;
    h.array = p_ + 1 < s_.size() && s_[p_ + 1] == '[';
    p_ += h.array ? 2 : 1;
    skip_ws();
    if (!key(h.key)) return false;
    skip_ws();
    if (!at(']')) return fail("表头缺少 ]");
    ++p_;
    if (h.array) {
      if (!at(']')) return fail("表数组的表头缺少 ]]");
      ++p_;
    }
    if (!end_of_line()) return false;
    h.end = p_;
    h.body = static_cast<int>(out_.bodies.size());
    Body body;
    body.header = static_cast<int>(out_.headers.size());
    out_.bodies.push_back(std::move(body));
    out_.headers.push_back(std::move(h));
    current = out_.headers.back().body;
    return true;
  }

  // key = value; the caller handles what follows the value.
  bool entry(Entry& e) {
    e.key_start = p_;
    if (!key(e.key)) return false;
    skip_ws();
    if (!at('=')) return fail("键后缺少 =");
    ++p_;
    skip_ws();
    e.value_start = p_;
    if (!value(e.kind, e.body)) return false;
    e.value_end = p_;
    return true;
  }

  bool key(std::vector<std::string>& segments) {
    for (;;) {
      std::string segment;
      if (!simple_key(segment)) return false;
      segments.push_back(std::move(segment));
      const std::size_t after = p_;
      skip_ws();
      if (!at('.')) {
        p_ = after;
        return true;
      }
      ++p_;
      skip_ws();
    }
  }

  bool simple_key(std::string& out) {
    if (at('"')) return basic_string(&out);
    if (at('\'')) return literal_string(&out);
    const std::size_t start = p_;
    while (!eof() && is_bare_key_char(s_[p_])) ++p_;
    if (p_ == start) return fail("缺少键名");
    out.assign(s_.substr(start, p_ - start));
    return true;
  }

  // Nesting depth of arrays and inline tables; the full parser refuses deeper documents anyway.
  static constexpr int kMaxDepth = 256;

  bool value(ValueKind& kind, int& body) {
    kind = ValueKind::scalar;
    if (depth_ >= kMaxDepth) return fail("数组或内联表嵌套过深");
    if (s_.substr(p_).starts_with("\"\"\"")) return multiline_string('"');
    if (s_.substr(p_).starts_with("'''")) return multiline_string('\'');
    if (at('"')) return basic_string(nullptr);
    if (at('\'')) return literal_string(nullptr);
    if (at('[') || at('{')) {
      ++depth_;
      kind = at('[') ? ValueKind::array : ValueKind::inline_table;
      const bool ok = kind == ValueKind::array ? array() : inline_table(body);
      --depth_;
      return ok;
    }
    return scalar();
  }

  // Numbers, booleans and date-times; a date may be followed by a space and a time.
  bool scalar() {
    const std::size_t start = p_;
    while (!eof() && is_scalar_char(s_[p_])) ++p_;
    if (p_ == start) return fail("缺少值");
    const std::string_view token = s_.substr(start, p_ - start);
    const bool is_date = token.size() == 10 && token[4] == '-' && token[7] == '-' &&
                         std::all_of(token.begin(), token.begin() + 4, is_digit);
    if (is_date && p_ + 3 < s_.size() && s_[p_] == ' ' && is_digit(s_[p_ + 1]) && is_digit(s_[p_ + 2]) &&
        s_[p_ + 3] == ':') {
      ++p_;
      while (!eof() && is_scalar_char(s_[p_])) ++p_;
    }
    return true;
  }

  bool basic_string(std::string* decoded) {
    ++p_;
    for (;;) {
      if (eof() || at('\n') || at('\r')) return fail("字符串没有结束");
      const char c = s_[p_];
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c != '\\') {
        if (decoded) *decoded += c;
        ++p_;
        continue;
      }
      if (p_ + 1 >= s_.size()) return fail("字符串没有结束");
      const char e = s_[p_ + 1];
      p_ += 2;
      switch (e) {
        case 'b':
          if (decoded) *decoded += '\b';
          break;
        case 't':
          if (decoded) *decoded += '\t';
          break;
        case 'n':
          if (decoded) *decoded += '\n';
          break;
        case 'f':
          if (decoded) *decoded += '\f';
          break;
        case 'r':
          if (decoded) *decoded += '\r';
          break;
        case '"':
          if (decoded) *decoded += '"';
          break;
        case '\\':
          if (decoded) *decoded += '\\';
          break;
        case 'u':
        case 'U': {
          const std::size_t digits = e == 'u' ? 4 : 8;
          if (p_ + digits > s_.size()) return fail("转义序列不完整");
          std::uint32_t cp = 0;
          for (std::size_t i = 0; i < digits; ++i) {
            const int v = formats::hex_value(s_[p_ + i]);
            if (v < 0) return fail("转义序列无效");
            cp = cp * 16 + static_cast<std::uint32_t>(v);
          }
          p_ += digits;
          if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return fail("转义序列无效");
          if (decoded) formats::append_utf8(*decoded, cp);
          break;
        }
        default:
          return fail("转义序列无效");
      }
    }
  }

  bool literal_string(std::string* decoded) {
    ++p_;
    const std::size_t start = p_;
    while (!eof() && !at('\'') && !at('\n') && !at('\r')) ++p_;
    if (!at('\'')) return fail("字符串没有结束");
    if (decoded) decoded->assign(s_.substr(start, p_ - start));
    ++p_;
    return true;
  }

  // """...""" or '''...'''; up to two more quotes right before the closing three belong to the content.
  bool multiline_string(char quote) {
    p_ += 3;
    for (;;) {
      if (eof()) return fail("多行字符串没有结束");
      if (s_[p_] == '\\' && quote == '"') {
        p_ += 2;
        continue;
      }
      if (s_[p_] != quote) {
        ++p_;
        continue;
      }
      std::size_t run = 0;
      while (p_ + run < s_.size() && s_[p_ + run] == quote) ++run;
      if (run < 3) {
        p_ += run;
        continue;
      }
      if (run > 5) return fail("多行字符串结尾的引号过多");
      p_ += run;
      return true;
    }
  }

  bool array() {
    ++p_;
    for (;;) {
      skip_array_space();
      if (at(']')) {
        ++p_;
        return true;
      }
      ValueKind kind;
      int body = -1;
      if (!value(kind, body)) return false;
      skip_array_space();
      if (at(',')) {
        ++p_;
        continue;
      }
      if (at(']')) {
        ++p_;
        return true;
      }
      return fail("数组元素之间缺少逗号");
    }
  }

  bool inline_table(int& body_index) {
    body_index = static_cast<int>(out_.bodies.size());
    Body body;
    body.is_inline = true;
    body.open = p_;
    out_.bodies.push_back(std::move(body));
    ++p_;
    skip_ws();
    if (!at('}')) {
      for (;;) {
        Entry e;
        e.line_start = p_;
        if (!entry(e)) return false;
        e.end = e.value_end;
        out_.bodies[static_cast<std::size_t>(body_index)].entries.push_back(std::move(e));
        skip_ws();
        if (at('}')) break;
        if (!at(',')) return fail("内联表的成员之间缺少逗号");
        ++p_;
        skip_ws();
      }
    }
    out_.bodies[static_cast<std::size_t>(body_index)].close = p_;
    ++p_;
    return true;
  }

  std::string_view s_;
  std::size_t p_ = 0;
  int depth_ = 0;
  Scan out_;
  std::string error_;
};

}  // namespace

std::expected<Scan, std::string> scan(std::string_view text) {
  return Scanner(text).run();
}

}  // namespace orvane::toml_edit
