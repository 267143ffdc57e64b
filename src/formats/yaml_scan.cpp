/*
 * Builds a yaml_scan::Scan for one YAML document by hand. The text is split into lines, and the
 * body between leading directives or "---" and the next marker is found. A recursive descent over
 * indentation then fills a flat node vector, children before parents, linked by index. parse_node
 * picks a value's kind from its first characters, while parse_mapping and parse_sequence loop over
 * sibling lines at one column and hand each value to value_after or value_below. Any layout the
 * scanner does not follow throws Unsupported, which scan() turns into its failure text, so no
 * partial Scan escapes.
 */
#include "formats/yaml_scan.h"

#include <algorithm>

namespace orvane::yaml_scan {
namespace {

constexpr std::size_t npos = std::string::npos;

// Thrown inside the scanner only; scan() turns it into its failure text.
struct Unsupported {
  std::string reason;
};

Unsupported unsupported_at(std::size_t line) {
  // Lines are stored from zero; the message counts them from one.
  return {"第 " + std::to_string(line + 1) + " 行的写法 Orvane 无法在原处修改"};
}

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : t_(text) {}

  Scan run() {
    split_lines();
    find_body();
    std::size_t first = next_content_from(s_.body_first);
    if (first >= s_.body_end) {
      // A body without content still gets a root: an empty node where the body ends, either at the
      // start of a closing marker line or at the end of the text.
      Node empty;
      empty.start = empty.end = s_.body_end < s_.lines.size() ? s_.lines[s_.body_end].start : t_.size();
      empty.first_line = empty.last_line = s_.body_end > 0 ? s_.body_end - 1 : 0;
      s_.root = add(std::move(empty));
      return std::move(s_);
    }
    s_.root = parse_node(first, content_start(first), -1, true);
    // Content left over after the root is refused, e.g. a key at column 0 after a root mapping
    // whose keys sit at column 2.
    if (std::size_t after = next_content(s_.node(s_.root).last_line); after < s_.body_end)
      throw unsupported_at(after);
    return std::move(s_);
  }

 private:
  std::string_view t_;
  Scan s_;

  const Line& line(std::size_t i) const {
    return s_.lines[i];
  }
  std::size_t content_start(std::size_t i) const {
    return line(i).start + line(i).indent;
  }

  // Children are added while their parent is parsed, so a parent's index is always greater than
  // its children's and the root comes last.
  int add(Node node) {
    s_.nodes.push_back(std::move(node));
    return static_cast<int>(s_.nodes.size()) - 1;
  }

  void split_lines() {
    // A leading byte-order mark is kept out of the first line, so that line starts at 3 and its
    // indent is counted after the mark.
    const std::size_t bom = t_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (std::size_t pos = bom; pos < t_.size();) {
      Line l;
      l.start = pos;
      const std::size_t lf = t_.find('\n', pos);
      l.next = lf == npos ? t_.size() : lf + 1;
      l.end = lf == npos ? t_.size() : lf;
      // For a "\r\n" ending, end stops before the '\r' while next skips both bytes.
      if (l.end > l.start && t_[l.end - 1] == '\r') --l.end;
      while (l.start + l.indent < l.end && t_[l.start + l.indent] == ' ') ++l.indent;
      std::size_t first = l.start + l.indent;
      while (first < l.end && is_space(t_[first])) ++first;
      l.blank = first == l.end;
      l.comment = !l.blank && t_[first] == '#';
      s_.lines.push_back(l);
      pos = l.next;
    }
    const std::size_t lf = t_.find('\n');
    // The break style comes from the first line only: "a\r\nb\n" gives "\r\n", and a text with no
    // '\n' gets "\n".
    s_.nl = lf != npos && lf > 0 && t_[lf - 1] == '\r' ? "\r\n" : "\n";
  }

  bool is_marker(std::size_t i, std::string_view marker) const {
    const Line& l = line(i);
    // "---" or "..." counts only at column 0 and followed by a blank or the line end, so "----" is
    // no marker while "--- # c" is.
    return l.indent == 0 && t_.substr(l.start, 3) == marker &&
           (l.start + 3 == l.end || is_space(t_[l.start + 3]));
  }

  // Comments, directives and a "---" before the content; the content ends at the next marker.
  void find_body() {
    s_.body_first = 0;
    for (std::size_t i = 0; i < s_.lines.size(); ++i) {
      const Line& l = line(i);
      if (l.blank || l.comment || (l.indent == 0 && t_[l.start] == '%')) continue;
      if (is_marker(i, "---")) {
        const std::size_t rest = skip_spaces(l.start + 3, l.end);
        // Only a comment may follow the opening "---"; "--- a: 1" is refused.
        if (rest < l.end && t_[rest] != '#') throw unsupported_at(i);
        s_.body_first = i + 1;
      }
      break;
    }
    s_.body_end = s_.lines.size();
    for (std::size_t i = s_.body_first; i < s_.lines.size(); ++i)
      if (is_marker(i, "---") || is_marker(i, "...")) {
        s_.body_end = i;
        break;
      }
  }

  std::size_t skip_spaces(std::size_t pos, std::size_t end) const {
    while (pos < end && is_space(t_[pos])) ++pos;
    return pos;
  }

  // The first line at or after `i` that holds content (not blank, not only a comment).
  std::size_t next_content_from(std::size_t i) const {
    for (; i < s_.body_end; ++i) {
      const Line& l = line(i);
      if (l.blank || l.comment) continue;
      // Since indent counts only spaces, a tab at the content start means the line is indented
      // with a tab.
      if (t_[content_start(i)] == '\t')
        throw Unsupported{"第 " + std::to_string(i + 1) + " 行用制表符缩进，Orvane 无法在原处修改"};
      return i;
    }
    return s_.body_end;
  }
  std::size_t next_content(std::size_t i) const {
    return next_content_from(i + 1);
  }

  bool is_seq_entry(std::size_t pos, std::size_t end) const {
    // "-" starts an entry only before a blank or the line end, so "-1" and "-x" are scalars.
    return pos < end && t_[pos] == '-' && (pos + 1 == end || is_space(t_[pos + 1]));
  }

  // After a quoted scalar starting at `pos` (possibly over several lines).
  std::size_t quoted_end(std::size_t pos) const {
    const char quote = t_[pos];
    for (std::size_t q = pos + 1; q < t_.size(); ++q) {
      // Inside double quotes a backslash skips the next byte, so \" does not close; single quotes
      // escape by doubling, so 'it''s' closes at its last quote.
      if (quote == '"' && t_[q] == '\\') {
        ++q;
      } else if (t_[q] == quote) {
        if (quote == '\'' && q + 1 < t_.size() && t_[q + 1] == '\'') {
          ++q;
          continue;
        }
        return q + 1;
      }
    }
    // An unclosed quote is refused at the line where it opened.
    throw unsupported_at(s_.line_of(pos));
  }

  // After the flow collection starting at `pos` (possibly over several lines).
  std::size_t flow_end(std::size_t pos) const {
    int depth = 0;
    for (std::size_t q = pos; q < t_.size();) {
      const char c = t_[q];
      // Quotes and '#' count only at a token start, so the apostrophe in [it's] opens no string.
      const char before = q == pos ? '[' : t_[q - 1];
      const bool token_start = before == '[' || before == '{' || before == ',' || before == ':' ||
                               is_space(before) || before == '\n' || before == '\r';
      if ((c == '"' || c == '\'') && token_start) {
        q = quoted_end(q);
        continue;
      }
      // A comment inside a multi-line flow collection is skipped to its line end, so brackets in
      // it are not counted.
      if (c == '#' && token_start && q != pos) {
        q = t_.find('\n', q);
        if (q == npos) break;
        continue;
      }
      if (c == '[' || c == '{') ++depth;
      // "[" and "{" share one depth: "[a, {b: c}]" ends after its final ']'.
      if ((c == ']' || c == '}') && --depth == 0) return q + 1;
      ++q;
    }
    throw unsupported_at(s_.line_of(pos));
  }

  // Where the key of a block mapping entry starting at `pos` ends: its ":"; none when the line holds
  // no key there.
  std::size_t key_colon(std::size_t i, std::size_t pos) const {
    const std::size_t end = line(i).end;
    if (pos >= end) return npos;
    const char c = t_[pos];
    auto colon_at = [&](std::size_t q) {
      return q < end && t_[q] == ':' && (q + 1 == end || is_space(t_[q + 1]));
    };
    if (c == '"' || c == '\'') {
      const std::size_t q = quoted_end(pos);
      // A quoted key must close on its own line.
      if (q > end) return npos;
      const std::size_t colon = skip_spaces(q, end);
      return colon_at(colon) ? colon : npos;
    }
    if (c == '?' && (pos + 1 == end || is_space(t_[pos + 1]))) throw unsupported_at(i);
    if (c == '[' || c == '{' || c == '#') return npos;
    for (std::size_t q = pos; q < end; ++q) {
      // A '#' after a blank starts a comment, and no colon after it counts.
      if (t_[q] == '#' && q > pos && is_space(t_[q - 1])) return npos;
      if (colon_at(q)) return q;
    }
    return npos;
  }

  // The end of a plain scalar's text on its line: before a comment, without trailing blanks.
  std::size_t plain_end(std::size_t pos, std::size_t end) const {
    // For "b  # c" the text ends right after "b": the comment and the blanks before it are left
    // out.
    std::size_t q = pos;
    while (q < end && !(t_[q] == '#' && q > pos && is_space(t_[q - 1]))) ++q;
    while (q > pos && is_space(t_[q - 1])) --q;
    return q;
  }

  // The value of "key:" or "-" on line `i` when nothing follows on that line: the indented block
  // below, a sequence at the key's own column, or nothing (`at` is where a value would go).
  int value_below(std::size_t i, long parent, bool map_value, std::size_t at) {
    // A next line indented past the parent holds the value; for a key, a "- " line at the key's
    // own column is its sequence, as in "key:" followed by "- a".
    const std::size_t j = next_content(i);
    if (j < s_.body_end) {
      const long indent = static_cast<long>(line(j).indent);
      if (indent > parent) return parse_node(j, content_start(j), parent, true);
      if (map_value && indent == parent && is_seq_entry(content_start(j), line(j).end))
        return parse_sequence(j, content_start(j));
    }
    // Otherwise the value is null: an empty node at `at`, just after the ':' or '-'.
    Node empty;
    empty.start = empty.end = at;
    empty.first_line = empty.last_line = i;
    return add(std::move(empty));
  }

  // A sequence item may hold a compact collection on its dash line ("- a: 1", "- - x"); a mapping
  // value may not.
  int value_after(std::size_t i, std::size_t pos, long parent, bool map_value) {
    const std::size_t q = skip_spaces(pos, line(i).end);
    if (q == line(i).end || t_[q] == '#') return value_below(i, parent, map_value, pos);
    // A block collection cannot start on the line of a key ("key: - a", "key: a: b" are not YAML).
    return parse_node(i, q, parent, !map_value);
  }

  int parse_node(std::size_t i, std::size_t pos, long parent, bool allow_collection) {
    const Line& l = line(i);
    Node n;
    n.start = pos;
    n.first_line = n.last_line = i;
    std::size_t q = pos;
    // Each "&anchor" or "!tag" token, up to a blank, is stepped over and marks the node.
    while (q < l.end && (t_[q] == '&' || t_[q] == '!')) {
      n.props = true;
      while (q < l.end && !is_space(t_[q])) ++q;
      q = skip_spaces(q, l.end);
    }
    // Properties alone on their line belong to the value below: that node is widened back to the
    // first property and marked, and an empty one ends after the properties.
    if (n.props && (q == l.end || t_[q] == '#')) {
      const int below = value_below(i, parent, true, q);
      Node& value = s_.nodes[static_cast<std::size_t>(below)];
      value.props = true;
      value.start = pos;
      value.first_line = i;
      if (value.kind == Kind::empty) value.end = q;
      return below;
    }
    // A collection that follows its properties on the same line still starts at the first
    // property.
    if (allow_collection && is_seq_entry(q, l.end)) return with_props(parse_sequence(i, q), n.props, pos);
    if (allow_collection && key_colon(i, q) != npos) return with_props(parse_mapping(i, q), n.props, pos);

    const char c = t_[q];
    // An alias "*name" is a scalar with properties that ends at the next blank.
    if (c == '*') {
      n.props = true;
      n.kind = Kind::scalar;
      n.end = q;
      while (n.end < l.end && !is_space(t_[n.end])) ++n.end;
    } else if (c == '[' || c == '{') {
      n.kind = Kind::flow;
      n.end = flow_end(q);
    } else if (c == '|' || c == '>') {
      n.kind = Kind::block_scalar;
      n.end = q + 1;
      while (n.end < l.end && !is_space(t_[n.end])) ++n.end;
      // "|+" keeps the blank lines after its text: they are part of it.
      const bool keep = t_.substr(q, n.end - q).find('+') != std::string_view::npos;
      // The block runs until a non-blank line at or left of the parent's column; without "+" a
      // trailing blank line is not taken in, while one between text lines is covered once the next
      // text line is.
      for (std::size_t j = i + 1; j < s_.body_end; ++j) {
        if (line(j).blank && !keep) continue;
        if (!line(j).blank && static_cast<long>(line(j).indent) <= parent) break;
        n.end = line(j).end;
        n.last_line = j;
      }
    } else if (c == '"' || c == '\'') {
      n.kind = Kind::scalar;
      n.quote = c;
      n.end = quoted_end(q);
    } else {
      n.kind = Kind::scalar;
      n.end = plain_end(q, l.end);
      // Continuation lines of a plain scalar: more indented than its parent, up to a comment.
      if (n.end == l.end || t_[skip_spaces(n.end, l.end)] != '#')
        for (std::size_t j = i + 1; j < s_.body_end; ++j) {
          const Line& c_line = line(j);
          if (c_line.blank) continue;
          if (c_line.comment || static_cast<long>(c_line.indent) <= parent) break;
          const std::size_t text_start = skip_spaces(c_line.start, c_line.end);
          n.end = plain_end(text_start, c_line.end);
          if (skip_spaces(n.end, c_line.end) < c_line.end) break;  // a comment ends it
        }
    }
    // last_line follows from where the value ends; an empty range uses its start.
    if (n.kind != Kind::block_scalar) n.last_line = s_.line_of(n.end > n.start ? n.end - 1 : n.start);
    const Line& last = line(n.last_line);
    const std::size_t rest = skip_spaces(n.end, last.end);
    // Only a comment may follow a value on its last line, so "key: [1] x" is refused.
    if (rest < last.end && t_[rest] != '#') throw unsupported_at(n.last_line);
    return add(std::move(n));
  }

  int with_props(int index, bool props, std::size_t pos) {
    if (props) {
      Node& n = s_.nodes[static_cast<std::size_t>(index)];
      n.props = true;
      n.start = pos;
    }
    return index;
  }

  int parse_mapping(std::size_t i, std::size_t pos) {
    Node n;
    n.kind = Kind::mapping;
    n.start = pos;
    n.first_line = i;
    n.column = pos - line(i).start;
    const long column = static_cast<long>(n.column);
    std::size_t at_line = i, at = pos;
    while (true) {
      Member m;
      m.line = at_line;
      m.key_start = at;
      m.colon_end = key_colon(at_line, at) + 1;
      // The key's column is the parent for its value, so the value's lines must be indented past
      // the key.
      m.value = value_after(at_line, m.colon_end, column, true);
      n.members.push_back(m);
      const Node& value = s_.node(m.value);
      // An empty value sits at colon_end, so the mapping ends no earlier than after its last ':'.
      n.end = std::max(value.end, m.colon_end);
      n.last_line = value.last_line;
      const std::size_t j = next_content(n.last_line);
      // A line left of the keys ends this mapping and goes back to an outer level.
      if (j >= s_.body_end || static_cast<long>(line(j).indent) < column) break;
      // A deeper line, or one at the key column without a key ("a: 1" followed by "- x"), is
      // refused.
      if (line(j).indent > n.column || key_colon(j, content_start(j)) == npos) throw unsupported_at(j);
      at_line = j;
      at = content_start(j);
    }
    return add(std::move(n));
  }

  int parse_sequence(std::size_t i, std::size_t pos) {
    Node n;
    n.kind = Kind::sequence;
    n.start = pos;
    n.first_line = i;
    n.column = pos - line(i).start;
    std::size_t at_line = i, at = pos;
    while (true) {
      Item item;
      item.line = at_line;
      item.dash = at;
      // The dash column is the parent, so an item's continuation lines must be indented past the
      // dash.
      item.value = value_after(at_line, at + 1, static_cast<long>(n.column), false);
      n.items.push_back(item);
      const Node& value = s_.node(item.value);
      n.end = std::max(value.end, at + 1);
      n.last_line = value.last_line;
      const std::size_t j = next_content(n.last_line);
      if (j >= s_.body_end || line(j).indent < n.column) break;
      // A dash line deeper than the sequence's column is refused.
      if (line(j).indent > n.column) throw unsupported_at(j);
      if (!is_seq_entry(content_start(j), line(j).end)) break;  // the mapping this sequence sits in goes on
      at_line = j;
      at = content_start(j);
    }
    return add(std::move(n));
  }
};

}  // namespace

std::size_t Scan::line_of(std::size_t pos) const {
  // Binary search on line starts picks the last line starting at or before pos, so a byte inside a
  // line break belongs to the line it ends.
  auto it = std::upper_bound(lines.begin(), lines.end(), pos,
                             [](std::size_t p, const Line& l) { return p < l.start; });
  return it == lines.begin() ? 0 : static_cast<std::size_t>(it - lines.begin()) - 1;
}

std::expected<Scan, std::string> scan(std::string_view text) {
  // Only Unsupported becomes a failure text.
  try {
    return Scanner(text).run();
  } catch (const Unsupported& failure) {
    return std::unexpected(failure.reason);
  }
}

}  // namespace orvane::yaml_scan
