#include "formats/json_edit.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orvane::json_edit {
namespace {

// One replacement of the bytes [at, at + length) by `text`.
struct Edit {
  std::size_t at = 0;
  std::size_t length = 0;
  std::string text;
};

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The file's own layout, for what is added: its indentation step and its line break.
struct Style {
  std::string unit = "  ";
  std::string eol = "\n";
};

std::string scalar_text(const Json& value) {
  auto text = to_pretty_json(value);
  if (!text) throw std::runtime_error(text.error());
  return *text;
}

// Finds one change per object at a time between the value a scanned text holds and the value wanted,
// as byte edits of the text. Run again on the edited text until nothing differs.
class Pass {
 public:
  Pass(std::string_view text, const Scan& scan, const Style& style) : text_(text), scan_(scan), style_(style) {}

  std::vector<Edit> edits;

  void node(const Node& n, const Json& before, const Json& after) {
    if (before == after) return;
    if (n.kind == Node::Kind::object && before.is_object() && after.is_object()) return object(n, before, after);
    if (n.kind == Node::Kind::array && before.is_array() && after.is_array()) return array(n, before, after);
    edits.push_back({n.start, n.end - n.start, render(after, line_indent(n.start), false)});
  }

 private:
  std::string_view text_;
  const Scan& scan_;
  const Style& style_;

  std::string_view blanked(std::size_t from, std::size_t to) const {
    return std::string_view(scan_.blanked).substr(from, to - from);
  }
  bool multiline(const Node& n) const { return text_.substr(n.start, n.end - n.start).find('\n') != std::string::npos; }

  std::size_t line_start(std::size_t at) const {
    const std::size_t nl = text_.rfind('\n', at == 0 ? 0 : at - 1);
    return at == 0 || nl == std::string::npos ? 0 : nl + 1;
  }
  std::size_t line_end(std::size_t at) const { return std::min(text_.find('\n', at), text_.size()); }

  // The spaces and tabs that start the line holding `at`.
  std::string line_indent(std::size_t at) const {
    const std::size_t start = line_start(at);
    const std::size_t end = text_.find_first_not_of(" \t", start);
    return std::string(text_.substr(start, std::min(end, at) - start));
  }
  // Whether only white space stands between the start of its line and `at`.
  bool starts_line(std::size_t at) const { return is_blank(blanked(line_start(at), at)); }

  // Where a line ends when only white space and comments follow `at` on it (the position of its line
  // break, before a "\r"); `at` itself when anything else follows, or a block comment goes on past it.
  std::size_t end_of_line_after(std::size_t at) const {
    const std::size_t end = line_end(at);
    if (!is_blank(blanked(at, end))) return at;
    const std::string_view rest = text_.substr(at, end - at);
    for (std::size_t open = rest.find("/*"); open != std::string_view::npos; open = rest.find("/*", open + 2)) {
      const std::size_t close = rest.find("*/", open + 2);
      if (close == std::string_view::npos) return at;
      open = close;
    }
    return end > at && text_[end - 1] == '\r' ? end - 1 : end;
  }

  // Whether the object or array writes its items with ": " and ", " (true) or without spaces.
  bool spaced(const Node& n) const {
    if (n.kind == Node::Kind::object && !n.children.empty())
      return n.children[0].start > 0 && scan_.blanked[n.children[0].start - 1] == ' ';
    return n.commas.empty() || n.commas[0] == kNoComma || scan_.blanked[n.commas[0] + 1] == ' ';
  }

  std::string render(const Json& value, const std::string& indent, bool inline_form, bool space = true) const {
    if ((!value.is_object() && !value.is_array()) || value.empty()) return scalar_text(value);
    std::string out = value.is_object() ? "{" : "[";
    bool first = true;
    const std::string inner = indent + style_.unit;
    for (const auto& [name, item] : value.items()) {
      if (!first) out += inline_form ? (space ? ", " : ",") : ",";
      first = false;
      if (!inline_form) out += style_.eol + inner;
      if (value.is_object()) out += scalar_text(Json(name)) + (space ? ": " : ":");
      out += render(item, inner, inline_form, space);
    }
    if (!inline_form) out += style_.eol + indent;
    return out + (value.is_object() ? "}" : "]");
  }

  // The indentation of the items of a multi-line object or array: that of its first item when it starts
  // its line, else one step more than the line of the opening bracket.
  std::string item_indent(const Node& n, std::size_t first_item) const {
    if (first_item != kNoComma && multiline(n) && starts_line(first_item)) return line_indent(first_item);
    return line_indent(n.start) + style_.unit;
  }

  void object(const Node& n, const Json& before, const Json& after) {
    // A member the new value no longer has goes first, alone: removals change the commas around them.
    for (std::size_t i = 0; i < n.members.size(); ++i)
      if (!after.contains(n.members[i].key)) return remove_member(n, i);
    std::map<std::string_view, std::size_t> last;  // the member a parser keeps when a key is repeated
    for (std::size_t i = 0; i < n.members.size(); ++i) last[n.members[i].key] = i;
    for (const auto& [key, i] : last) {
      const std::string name(key);
      node(n.children[i], before.at(name), after.at(name));
    }
    std::vector<std::pair<std::string, const Json*>> added;
    for (const auto& [name, value] : after.items())
      if (!before.contains(name)) added.emplace_back(name, &value);
    if (!added.empty()) add_members(n, added);
  }

  void remove_member(const Node& n, std::size_t i) {
    const Member& m = n.members[i];
    const Node& v = n.children[i];
    const bool is_last = i + 1 == n.members.size();
    const std::size_t own_end = m.comma != kNoComma ? m.comma + 1 : v.end;
    if (n.members.size() == 1 && is_blank(blanked(n.start + 1, m.key_start)) &&
        is_blank(blanked(own_end, n.end - 1))) {
      edits.push_back({n.start + 1, n.end - 1 - (n.start + 1), ""});
      return;
    }
    if (multiline(n)) {
      std::size_t start = m.key_start;
      std::size_t end = own_end;
      const std::size_t eol = end_of_line_after(own_end);
      if (starts_line(m.key_start) && eol != own_end) {
        start = line_start(m.key_start);
        end = std::min(line_end(eol) + 1, text_.size());
      } else if (starts_line(m.key_start) && eol == own_end && is_blank(blanked(own_end, line_end(own_end)))) {
        start = line_start(m.key_start);  // the line ends at once: take its break too
        end = std::min(line_end(own_end) + 1, text_.size());
      } else {
        while (end < text_.size() && (text_[end] == ' ' || text_[end] == '\t')) ++end;  // up to what follows
      }
      edits.push_back({start, end - start, ""});
      if (is_last && m.comma == kNoComma && i > 0) edits.push_back({n.members[i - 1].comma, 1, ""});
      return;
    }
    if (!is_last) {
      edits.push_back({m.key_start, n.members[i + 1].key_start - m.key_start, ""});
    } else {
      const std::size_t start = n.members[i - 1].comma;
      const std::size_t end = m.comma != kNoComma ? m.comma : v.end;
      edits.push_back({start, end - start, ""});
    }
  }

  void add_members(const Node& n, const std::vector<std::pair<std::string, const Json*>>& added) {
    const bool inline_form = !n.members.empty() && !multiline(n);
    const bool space = n.members.empty() || spaced(n);
    const std::string indent = item_indent(n, n.members.empty() ? kNoComma : n.members[0].key_start);
    std::vector<std::string> texts;
    for (const auto& [name, value] : added)
      texts.push_back(scalar_text(Json(name)) + (space ? ": " : ":") + render(*value, indent, inline_form, space));

    if (n.members.empty()) {
      std::string body;
      for (std::size_t k = 0; k < texts.size(); ++k) body += (k ? "," : "") + style_.eol + indent + texts[k];
      body += style_.eol + line_indent(n.start);
      if (is_blank(blanked(n.start + 1, n.end - 1)))
        edits.push_back({n.start + 1, n.end - 1 - (n.start + 1), body});
      else
        edits.push_back({n.end - 1, 0, body});
      return;
    }
    const Member& last = n.members.back();
    const Node& last_value = n.children.back();
    if (inline_form) {
      std::string body;
      for (const std::string& text : texts)
        body += last.comma != kNoComma ? (space ? " " : "") + text + "," : (space ? ", " : ",") + text;
      edits.push_back({last.comma != kNoComma ? last.comma + 1 : last_value.end, 0, body});
      return;
    }
    if (last.comma != kNoComma) {  // trailing commas: every new member gets one too
      std::string body;
      for (const std::string& text : texts) body += style_.eol + indent + text + ",";
      edits.push_back({end_of_line_after(last.comma + 1), 0, body});
      return;
    }
    std::string body;
    for (std::size_t k = 0; k < texts.size(); ++k) body += (k ? "," : "") + style_.eol + indent + texts[k];
    const std::size_t at = end_of_line_after(last_value.end);
    if (at == last_value.end) {
      edits.push_back({at, 0, "," + body});
    } else {
      edits.push_back({at, 0, body});
      edits.push_back({last_value.end, 0, ","});
    }
  }

  // Comments written before an element of a list, from the first comment on: they go with the element.
  std::string leading_comments(std::size_t from, std::size_t element) const {
    const std::string_view lead = text_.substr(from, element - from);
    const std::size_t first = lead.find_first_not_of(" \t\r\n");
    return first == std::string_view::npos ? std::string() : std::string(lead.substr(first));
  }

  void array(const Node& n, const Json& before, const Json& after) {
    if (before.size() == after.size()) {
      for (std::size_t i = 0; i < after.size(); ++i) node(n.children[i], before[i], after[i]);
      return;
    }
    // Rebuilt: the elements kept are copied as they are written, with the comments before them.
    const bool was_multiline = multiline(n);
    const std::string indent = item_indent(n, n.children.empty() ? kNoComma : n.children[0].start);
    std::vector<bool> used(n.children.size(), false);
    std::vector<std::string> pieces;
    bool lines = was_multiline;
    for (const Json& element : after) {
      std::size_t j = 0;
      while (j < n.children.size() && (used[j] || before[j] != element)) ++j;
      std::string piece;
      if (j < n.children.size()) {
        used[j] = true;
        const std::size_t from = j == 0 ? n.start + 1 : n.commas[j - 1] + 1;
        const Node& child = n.children[j];
        piece = leading_comments(from, child.start) + std::string(text_.substr(child.start, child.end - child.start));
      } else {
        piece = render(element, indent, !was_multiline, spaced(n));
      }
      lines = lines || piece.find('\n') != std::string::npos;
      pieces.push_back(std::move(piece));
    }
    std::string tail;  // comments after the last element
    if (!n.children.empty()) {
      const std::size_t after_last = n.commas.back() != kNoComma ? n.commas.back() + 1 : n.children.back().end;
      tail = leading_comments(after_last, n.end - 1);
    }
    std::string out = "[";
    if (lines) {
      for (std::size_t k = 0; k < pieces.size(); ++k) out += (k ? "," : "") + style_.eol + indent + pieces[k];
      if (!tail.empty()) out += style_.eol + indent + tail;
      out += style_.eol + line_indent(n.start) + "]";
    } else {
      for (std::size_t k = 0; k < pieces.size(); ++k) out += (k ? (spaced(n) ? ", " : ",") : "") + pieces[k];
      out += (tail.empty() ? "" : " " + tail) + "]";
    }
    edits.push_back({n.start, n.end - n.start, out});
  }
};

Style style_of(std::string_view text, const Node& root) {
  Style style;
  const std::size_t nl = text.find('\n');
  if (nl != std::string_view::npos && nl > 0 && text[nl - 1] == '\r') style.eol = "\r\n";
  // The step between the first item that starts a line and the line of its bracket.
  const Node* n = &root;
  while (n && !n->children.empty()) {
    const std::size_t first = n->kind == Node::Kind::object ? n->members[0].key_start : n->children[0].start;
    const std::size_t line = text.rfind('\n', first == 0 ? 0 : first - 1);
    const std::size_t open_line = text.rfind('\n', n->start == 0 ? 0 : n->start - 1);
    if (line != std::string_view::npos && line != open_line) {
      auto indent_at = [&](std::size_t start) {
        const std::size_t end = text.find_first_not_of(" \t", start);
        return std::string(text.substr(start, end - start));
      };
      const std::string inner = indent_at(line + 1);
      const std::string outer = indent_at(open_line == std::string_view::npos ? 0 : open_line + 1);
      if (inner.size() > outer.size() && inner.starts_with(outer)) style.unit = inner.substr(outer.size());
      return style;
    }
    n = &n->children[0];
  }
  return style;
}

}  // namespace

std::expected<Document, std::string> parse(std::string_view text, Dialect dialect) {
  Document doc{std::string(text), dialect, Json()};
  if (is_blank(text)) return doc;
  auto scanned = scan(text, dialect);
  if (!scanned) return std::unexpected(scanned.error());
  std::optional<Json> value = parse_json(scanned->strict);
  if (!value) return std::unexpected(std::string("第 1 行：不是有效的 JSON（含无效的 UTF-8 或转义）"));
  doc.value = std::move(*value);
  doc.scanned = std::move(*scanned);
  return doc;
}

std::expected<std::string, std::string> rewrite(const Document& doc, const Json& after) {
  try {
    if (is_blank(doc.text)) return scalar_text(after) + "\n";
    std::string text = doc.text;
    // A pass makes every change that cannot disturb another; a few passes finish any edit.
    // The first pass works on the document as parse() read it; later ones read the edited text again.
    for (int pass = 0; pass < 10000; ++pass) {
      std::optional<Scan> fresh;
      std::optional<Json> fresh_value;
      const Scan* scanned = pass == 0 && doc.scanned ? &*doc.scanned : nullptr;
      const Json* value = scanned ? &doc.value : nullptr;
      if (!scanned) {
        if (auto again = scan(text, doc.dialect)) fresh = std::move(*again);
        if (fresh) fresh_value = parse_json(fresh->strict);
        if (!fresh_value) return std::unexpected(std::string("改写后的 JSON 无法读回，未做修改"));
        scanned = &*fresh;
        value = &*fresh_value;
      }
      if (*value == after) return text;
      const Style style = style_of(text, scanned->root);
      Pass changes(text, *scanned, style);
      changes.node(scanned->root, *value, after);
      if (changes.edits.empty()) break;
      std::sort(changes.edits.begin(), changes.edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
      for (const Edit& edit : changes.edits) text.replace(edit.at, edit.length, edit.text);
    }
  } catch (const std::exception& error) {
    return std::unexpected("序列化失败: " + std::string(error.what()));
  }
  return std::unexpected(std::string("无法在原处改写这个 JSON 文件，未做修改"));
}

}  // namespace orvane::json_edit
