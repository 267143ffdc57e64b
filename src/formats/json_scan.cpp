#include "formats/json_scan.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "formats/escapes.h"

namespace orvane::json_edit {
namespace {

constexpr std::size_t kMaxDepth = 512;

std::size_t line_of(std::string_view text, std::size_t at) {
  at = std::min(at, text.size());
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

struct Failure {
  std::size_t at;
  std::string reason;
};

// Blanks the comments of `text` (and a byte order mark) into spaces, keeping line breaks.
std::expected<std::string, Failure> blank_comments(std::string_view text, Dialect dialect) {
  std::string out(text);
  std::size_t i = 0;
  if (out.starts_with("\xEF\xBB\xBF")) {
    out.replace(0, 3, "   ");
    i = 3;
  }
  while (i < out.size()) {
    const char c = out[i];
    if (c == '"') {
      for (++i; i < out.size() && out[i] != '"' && out[i] != '\n'; ++i)
        if (out[i] == '\\') ++i;
      ++i;
      continue;
    }
    if (c != '/' || i + 1 >= out.size() || (out[i + 1] != '/' && out[i + 1] != '*')) {
      ++i;
      continue;
    }
    if (dialect == Dialect::strict) return std::unexpected(Failure{i, "有注释，但这个工具只读标准 JSON，不认注释"});
    const bool block = out[i + 1] == '*';
    std::size_t end = block ? out.find("*/", i + 2) : out.find('\n', i);
    if (block && end == std::string::npos) return std::unexpected(Failure{i, "注释 /* 没有结束"});
    end = end == std::string::npos ? out.size() : end + (block ? 2 : 0);
    for (; i < end; ++i)
      if (out[i] != '\n' && out[i] != '\r') out[i] = ' ';
  }
  return out;
}

// A recursive-descent check of the blanked text that records where things are.
class Scanner {
 public:
  Scanner(std::string_view text, Dialect dialect) : text_(text), dialect_(dialect) {}

  std::expected<Node, Failure> document() {
    skip_space();
    Node root;
    if (auto failed = value(root, 0)) return std::unexpected(*failed);
    skip_space();
    if (i_ < text_.size()) return std::unexpected(Failure{i_, "值后面还有多余的内容"});
    return root;
  }

  std::vector<std::size_t> trailing_commas;

 private:
  std::string_view text_;
  Dialect dialect_;
  std::size_t i_ = 0;

  void skip_space() {
    while (i_ < text_.size() && (text_[i_] == ' ' || text_[i_] == '\t' || text_[i_] == '\n' || text_[i_] == '\r'))
      ++i_;
  }
  bool at(char c) const { return i_ < text_.size() && text_[i_] == c; }

  std::optional<Failure> value(Node& node, std::size_t depth) {
    if (i_ >= text_.size()) return Failure{i_, "内容不完整，缺少值"};
    node.start = i_;
    const char c = text_[i_];
    std::optional<Failure> failed;
    if (c == '{' || c == '[') {
      if (depth >= kMaxDepth) return Failure{i_, "嵌套超过 512 层"};
      failed = c == '{' ? object(node, depth) : array(node, depth);
    } else if (c == '"') {
      node.kind = Node::Kind::scalar;
      std::string ignored;
      failed = string(ignored);
    } else {
      node.kind = Node::Kind::scalar;
      failed = literal();
    }
    node.end = i_;
    return failed;
  }

  // After a comma: the closing bracket when the comma was a trailing one (allowed in JSONC only).
  std::optional<Failure> trailing_comma(char close, std::size_t comma, bool& closed) {
    skip_space();
    closed = at(close);
    if (!closed) return std::nullopt;
    if (dialect_ != Dialect::jsonc) return Failure{comma, "最后一项后面多了逗号"};
    trailing_commas.push_back(comma);
    return std::nullopt;
  }

  std::optional<Failure> object(Node& node, std::size_t depth) {
    node.kind = Node::Kind::object;
    ++i_;
    skip_space();
    if (at('}')) {
      ++i_;
      return std::nullopt;
    }
    for (;;) {
      if (!at('"')) return Failure{i_, "这里应是用双引号括起的键名"};
      Member member;
      member.key_start = i_;
      if (auto failed = string(member.key)) return failed;
      skip_space();
      if (!at(':')) return Failure{i_, "键名后缺少冒号"};
      ++i_;
      skip_space();
      Node child;
      if (auto failed = value(child, depth + 1)) return failed;
      skip_space();
      node.members.push_back(std::move(member));
      node.children.push_back(std::move(child));
      if (at('}')) {
        ++i_;
        return std::nullopt;
      }
      if (!at(',')) return Failure{i_, "缺少逗号或右花括号 }"};
      node.members.back().comma = i_++;
      bool closed = false;
      if (auto failed = trailing_comma('}', node.members.back().comma, closed)) return failed;
      if (closed) {
        ++i_;
        return std::nullopt;
      }
    }
  }

  std::optional<Failure> array(Node& node, std::size_t depth) {
    node.kind = Node::Kind::array;
    ++i_;
    skip_space();
    if (at(']')) {
      ++i_;
      return std::nullopt;
    }
    for (;;) {
      Node child;
      if (auto failed = value(child, depth + 1)) return failed;
      skip_space();
      node.children.push_back(std::move(child));
      node.commas.push_back(kNoComma);
      if (at(']')) {
        ++i_;
        return std::nullopt;
      }
      if (!at(',')) return Failure{i_, "缺少逗号或右方括号 ]"};
      node.commas.back() = i_++;
      bool closed = false;
      if (auto failed = trailing_comma(']', node.commas.back(), closed)) return failed;
      if (closed) {
        ++i_;
        return std::nullopt;
      }
    }
  }

  // A string, decoded into `out` (keys are compared decoded). Its bytes are checked by the strict
  // parser afterwards; here only its end and its escapes.
  std::optional<Failure> string(std::string& out) {
    const std::size_t open = i_++;
    while (i_ < text_.size() && text_[i_] != '"') {
      const char c = text_[i_];
      if (static_cast<unsigned char>(c) < 0x20) return Failure{i_, "字符串里有未转义的控制字符或换行"};
      if (c != '\\') {
        out += c;
        ++i_;
        continue;
      }
      if (++i_ >= text_.size()) break;
      const char e = text_[i_++];
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned code = 0;
          for (int k = 0; k < 4; ++k, ++i_) {
            const int d = i_ < text_.size() ? formats::hex_value(text_[i_]) : -1;
            if (d < 0) return Failure{i_, "\\u 后应是四位十六进制数"};
            code = code * 16 + static_cast<unsigned>(d);
          }
          formats::append_utf8(out, code);  // surrogate pairs are checked by the strict parser
          break;
        }
        default:
          return Failure{i_ - 1, "字符串里有无效的转义"};
      }
    }
    if (!at('"')) return Failure{open, "字符串没有结束的双引号"};
    ++i_;
    return std::nullopt;
  }

  // true, false, null or a number; its exact form is checked by the strict parser.
  std::optional<Failure> literal() {
    const std::size_t start = i_;
    while (i_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[i_])) || text_[i_] == '-' ||
                                 text_[i_] == '+' || text_[i_] == '.'))
      ++i_;
    if (i_ == start) return Failure{i_, "这里应是一个值"};
    return std::nullopt;
  }
};

}  // namespace

std::expected<Scan, std::string> scan(std::string_view text, Dialect dialect) {
  auto describe = [&](const Failure& f) { return "第 " + std::to_string(line_of(text, f.at)) + " 行：" + f.reason; };
  auto blanked = blank_comments(text, dialect);
  if (!blanked) return std::unexpected(describe(blanked.error()));
  Scanner scanner(*blanked, dialect);
  auto root = scanner.document();
  if (!root) return std::unexpected(describe(root.error()));
  Scan out{std::move(*blanked), {}, std::move(*root)};
  out.strict = out.blanked;
  for (std::size_t comma : scanner.trailing_commas) out.strict[comma] = ' ';
  return out;
}

}  // namespace orvane::json_edit
