/*
 * TOML text is edited in place so that only the bytes of the changed value or table move, and
 * every other byte, comment and line break stays as it was. Each public edit scans the text and,
 * where needed, builds a table tree from the scan with TreeBuilder. It then picks one Edit, or a
 * set of byte ranges, and applies it to a copy. The copy is kept only when toml_check confirms,
 * through the full parser, that the result holds exactly the intended values. Failures come back
 * as Chinese message strings, and the document is left unchanged.
 */
#include "formats/toml_edit.h"

#include <algorithm>
#include <map>
#include <optional>

#include "catalogue/probe.h"
#include "formats/toml_check.h"
#include "formats/toml_scan.h"

namespace orvane::toml_edit {
namespace {

// ---- Text forms ------------------------------------------------------------------------------

bool is_bare_key(std::string_view key) {
  // An empty key is never bare, so it is written quoted.
  return !key.empty() && std::all_of(key.begin(), key.end(), is_bare_key_char);
}

// A TOML basic string: quotes, backslashes and control characters escaped, everything else as is.
std::string quote(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (u < 0x20 || u == 0x7F) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string key_text(std::string_view key) {
  return is_bare_key(key) ? std::string(key) : quote(key);
}

std::string dotted_key_text(const std::vector<std::string>& keys, std::size_t count) {
  std::string out;
  // Stops at keys.size() when count is larger; a smaller count names a prefix of the path in error
  // messages.
  for (std::size_t i = 0; i < count && i < keys.size(); ++i) {
    if (i) out += '.';
    out += key_text(keys[i]);
  }
  return out;
}

std::string dotted_key_text(const std::vector<std::string>& keys) {
  return dotted_key_text(keys, keys.size());
}

// ---- Tables of the document ------------------------------------------------------------------

enum class Kind { root, header, implicit, dotted, inline_table, element, array_of_tables, value };

// Only arrays of tables and plain values are not tables; root, header, implicit, dotted, inline
// and element nodes can hold keys.
bool is_table(Kind k) {
  return k != Kind::array_of_tables && k != Kind::value;
}

// One node per key of the document, kept in a flat vector and linked by index. Root is index 0
// with parent -1, and elements of arrays of tables are reached only through `elements`, not
// through `children`.
struct Node {
  Kind kind = Kind::root;
  int parent = -1;
  std::string name;
  std::map<std::string, int> children;
  int body = -1;                    // the body its own entries are written in
  std::vector<std::string> prefix;  // dotted tables: the key segments leading to it inside `body`
  std::vector<int> elements;        // arrays of tables
  int entry_body = -1;              // values: the entry that holds it
  int entry_index = -1;
};

Node make_node(Kind kind, int body = -1) {
  Node n;
  n.kind = kind;
  n.body = body;
  return n;
}

class TreeBuilder {
 public:
  explicit TreeBuilder(const Scan& scan) : scan_(scan) {}

  // The root owns body 0, the text before the first header. Headers are added in text order, so
  // [a.b] before [a] first makes `a` implicit and then turns it into a header. Returns nullopt on
  // structures TOML forbids, such as a table defined twice.
  std::optional<std::vector<Node>> build() {
    nodes_.push_back(make_node(Kind::root, 0));
    if (!add_entries(0, 0)) return std::nullopt;
    for (const Header& h : scan_.headers) {
      if (!add_header(h)) return std::nullopt;
    }
    return std::move(nodes_);
  }

 private:
  int child(int parent, const std::string& name) const {
    const auto& children = nodes_[static_cast<std::size_t>(parent)].children;
    const auto it = children.find(name);
    return it == children.end() ? -1 : it->second;
  }

  int add_child(int parent, const std::string& name, Node node) {
    node.parent = parent;
    node.name = name;
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back(std::move(node));
    nodes_[static_cast<std::size_t>(parent)].children.emplace(name, index);
    return index;
  }

  Node& at(int index) {
    return nodes_[static_cast<std::size_t>(index)];
  }

  bool add_header(const Header& h) {
    int current = 0;
    // Missing intermediate tables become implicit. Going through an array of tables continues in
    // its last element, as [[a]] followed by [a.b] extends the latest `a`. Values and inline
    // tables cannot be extended.
    for (std::size_t i = 0; i + 1 < h.key.size(); ++i) {
      int c = child(current, h.key[i]);
      if (c < 0) c = add_child(current, h.key[i], make_node(Kind::implicit));
      if (at(c).kind == Kind::array_of_tables) c = at(c).elements.back();
      if (!is_table(at(c).kind) || at(c).kind == Kind::inline_table) return false;
      current = c;
    }
    const std::string& last = h.key.back();
    int c = child(current, last);
    // Each [[x]] header appends a new element that owns its body.
    if (h.array) {
      if (c < 0) c = add_child(current, last, make_node(Kind::array_of_tables));
      if (at(c).kind != Kind::array_of_tables) return false;
      Node element = make_node(Kind::element, h.body);
      element.parent = c;
      element.name = last;
      const int e = static_cast<int>(nodes_.size());
      nodes_.push_back(std::move(element));
      at(c).elements.push_back(e);
      return add_entries(h.body, e);
    }
    // [x] may appear once, and only over a table that is so far implicit; a second [x], or a
    // header over a dotted table, fails.
    if (c < 0) {
      c = add_child(current, last, make_node(Kind::header));
    } else if (at(c).kind != Kind::implicit) {
      return false;
    }
    at(c).kind = Kind::header;
    at(c).body = h.body;
    return add_entries(h.body, c);
  }

  // Dotted key segments become dotted tables, or turn implicit ones into dotted tables. The first
  // entry that reaches such a table records its body and key prefix, so later additions go next to
  // it. Example: `a.b.c = 1` in body 0 gives `a` the prefix {a} and `b` the prefix {a,b}. Inline
  // tables are entered recursively.
  bool add_entries(int body, int table) {
    const auto& entries = scan_.bodies[static_cast<std::size_t>(body)].entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      int current = table;
      for (std::size_t j = 0; j + 1 < e.key.size(); ++j) {
        int c = child(current, e.key[j]);
        if (c < 0) {
          c = add_child(current, e.key[j], make_node(Kind::dotted));
        } else if (at(c).kind != Kind::implicit && at(c).kind != Kind::dotted) {
          return false;
        }
        if (at(c).kind == Kind::implicit) {
          at(c).kind = Kind::dotted;
        }
        if (at(c).body < 0) {
          at(c).body = body;
          at(c).prefix.assign(e.key.begin(), e.key.begin() + static_cast<std::ptrdiff_t>(j + 1));
        }
        current = c;
      }
      // A repeated leaf key fails.
      if (child(current, e.key.back()) >= 0) return false;
      if (e.kind == ValueKind::inline_table) {
        const int c = add_child(current, e.key.back(), make_node(Kind::inline_table, e.body));
        if (!add_entries(e.body, c)) return false;
      } else {
        Node value = make_node(Kind::value);
        value.entry_body = body;
        value.entry_index = static_cast<int>(i);
        add_child(current, e.key.back(), std::move(value));
      }
    }
    return true;
  }

  const Scan& scan_;
  std::vector<Node> nodes_;
};

// ---- Edits -----------------------------------------------------------------------------------

struct Edit {
  std::size_t pos = 0;
  std::size_t length = 0;
  std::string text;
};

// Replaces `length` bytes at `pos` with the edit's text.
std::string applied(std::string_view text, const Edit& edit) {
  std::string out(text.substr(0, edit.pos));
  out += edit.text;
  out += text.substr(edit.pos + edit.length);
  return out;
}

// The document's own line break: CRLF when its first line ends so, LF otherwise.
std::string line_break_of(std::string_view text) {
  const std::size_t lf = text.find('\n');
  return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

// Bundles the text, scan, tree and line break for the edit helpers; the removal paths pass an
// empty tree because they need only scan positions.
struct Context {
  std::string_view text;
  const Scan& scan;
  const std::vector<Node>& nodes;
  std::string nl;

  const Node& node(int i) const {
    return nodes[static_cast<std::size_t>(i)];
  }
  const Body& body(int i) const {
    return scan.bodies[static_cast<std::size_t>(i)];
  }

  // A new line at `pos` (a line start, or the end of a text without a final line break).
  Edit line_at(std::size_t pos, const std::string& line) const {
    std::string t;
    // A line break is prefixed only when pos is not at a line start, which happens at the end of a
    // text without a final break. Checking against scan.bom keeps pos - 1 inside the text.
    if (pos > scan.bom && text[pos - 1] != '\n') t += nl;
    return Edit{pos, 0, t + line + nl};
  }

  // End of the last entry or header line at or before `pos`: nothing before it may be moved past.
  std::size_t statement_end_before(std::size_t pos) const {
    std::size_t end = scan.bom;
    for (const Header& h : scan.headers) {
      if (h.end <= pos) end = std::max(end, h.end);
    }
    for (const Body& b : scan.bodies) {
      // Entries of inline tables sit inside one outer entry and are not statements of their own.
      if (b.is_inline) continue;
      for (const Entry& e : b.entries) {
        if (e.end <= pos) end = std::max(end, e.end);
      }
    }
    return end;
  }

  // Start of the comment lines directly above the line starting at `pos` (no blank line between).
  std::size_t comment_block_start(std::size_t pos) const {
    const std::size_t limit = statement_end_before(pos);
    std::size_t start = pos;
    // Moves up line by line while the previous line's first non-blank character is '#'. It stops
    // at a blank line, at any other line, or at `limit`, so it never climbs into an earlier
    // statement. Example: "x = 1\n# c\n[t]" with pos at [t] returns the start of "# c".
    while (start > limit && text[start - 1] == '\n') {
      const std::size_t prev_end = start - 1;
      const std::size_t lf = prev_end == 0 ? std::string_view::npos : text.rfind('\n', prev_end - 1);
      const std::size_t prev_start = std::max(lf == std::string_view::npos ? 0 : lf + 1, limit);
      const std::size_t first = text.find_first_not_of(" \t", prev_start);
      if (first >= prev_end || text[first] != '#') break;
      start = prev_start;
    }
    return start;
  }

  std::string indent_of(std::size_t line_start, std::size_t content_start) const {
    return std::string(text.substr(line_start, content_start - line_start));
  }

  // `prefix.key = value` added to `body`, after its last entry under `prefix` (or its last entry).
  Edit add_in_body(int body_index, const std::vector<std::string>& prefix,
                   const std::vector<std::string>& key, const std::string& value) const {
    std::vector<std::string> full = prefix;
    full.insert(full.end(), key.begin(), key.end());
    const std::string assignment = dotted_key_text(full) + " = " + value;
    const Body& b = body(body_index);
    const Entry* anchor = b.entries.empty() ? nullptr : &b.entries.back();
    for (const Entry& e : b.entries) {
      if (e.key.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), e.key.begin()))
        anchor = &e;
    }
    if (b.is_inline) {
      // Inline table: ", key = value" after the anchor's value; an empty `{}` gets its inside
      // replaced by " key = value ".
      if (anchor) return Edit{anchor->value_end, 0, ", " + assignment};
      return Edit{b.open + 1, b.close - b.open - 1, " " + assignment + " "};
    }
    // Otherwise a new line follows the anchor with the anchor's indentation, or follows the header
    // line with the header's indentation.
    if (anchor) return line_at(anchor->end, indent_of(anchor->line_start, anchor->key_start) + assignment);
    if (b.header >= 0) {
      const Header& h = scan.headers[static_cast<std::size_t>(b.header)];
      return line_at(h.end, indent_of(h.line_start, text.find('[', h.line_start)) + assignment);
    }
    // A root without keys: before the first table header and the comments above it.
    if (scan.headers.empty()) return line_at(text.size(), assignment);
    // The new key goes above the comments of the first header, followed by a blank line, so those
    // comments stay with their header.
    return Edit{comment_block_start(scan.headers.front().line_start), 0, assignment + nl + nl};
  }

  // `key = value` added to `table`. A table that exists only through headers below it, such as `a`
  // of [a.b], gets a dotted key in the nearest table that has entries of its own.
  Edit add_to_table(int table, const std::vector<std::string>& key, const std::string& value) const {
    std::vector<std::string> path;
    int owner = table;
    // Climbs implicit ancestors, collecting their names. With only [a.b], adding k to `a` reaches
    // the root with path {a} and writes `a.k = value` in the root body.
    while (node(owner).kind == Kind::implicit) {
      path.insert(path.begin(), node(owner).name);
      owner = node(owner).parent;
    }
    std::vector<std::string> prefix = node(owner).prefix;
    prefix.insert(prefix.end(), path.begin(), path.end());
    return add_in_body(node(owner).body, prefix, key, value);
  }
};

// `{ b = { c = value } }` for the missing tables b and c.
std::string nested_inline(const std::vector<std::string>& keys, std::size_t from, const std::string& value) {
  // Example: keys {a,b,c}, from 1, value "1" gives "{ b = { c = 1 } }".
  if (from == keys.size()) return value;
  return "{ " + key_text(keys[from]) + " = " + nested_inline(keys, from + 1, value) + " }";
}

std::string edit_failure(const std::vector<std::string>& path) {
  return "无法在配置文件中写入 " + dotted_key_text(path) + "：修改后的内容未通过校验";
}

// Walks `path` through the tree. At the first missing segment it adds that key, with the rest of
// the path as nested inline tables. An existing value at the leaf is replaced between value_start
// and value_end. A table at the leaf, or a non-table midway, is an error.
std::expected<void, std::string> set_value(Document& doc, const std::vector<std::string>& path,
                                           const std::string& value_text, Change change) {
  if (path.empty()) return std::unexpected("键路径为空，无法写入");
  for (const std::string& key : path) {
    if (!is_valid_utf8(key)) return std::unexpected("键名不是有效的 UTF-8 文本，无法写入");
  }
  const auto scanned = scan(doc.text);
  if (!scanned) return std::unexpected("配置文件不是有效的 TOML：" + scanned.error());
  const auto nodes = TreeBuilder(*scanned).build();
  if (!nodes) return std::unexpected(std::string("配置文件不是有效的 TOML：表的结构有误"));
  const Context ctx{doc.text, *scanned, *nodes, line_break_of(doc.text)};

  std::optional<Edit> edit;
  int current = 0;
  // Each step sets `edit`, returns, or descends, and the leaf step never descends, so `edit`
  // always holds a value after the loop.
  for (std::size_t i = 0; i < path.size() && !edit; ++i) {
    const bool leaf = i + 1 == path.size();
    const auto& children = ctx.node(current).children;
    const int c = children.contains(path[i]) ? children.at(path[i]) : -1;
    if (c < 0) {
      edit = ctx.add_to_table(current, {path[i]}, nested_inline(path, i + 1, value_text));
    } else if (leaf && ctx.node(c).kind == Kind::value) {
      const Entry& e =
          ctx.body(ctx.node(c).entry_body).entries[static_cast<std::size_t>(ctx.node(c).entry_index)];
      edit = Edit{e.value_start, e.value_end - e.value_start, value_text};
    } else if (leaf) {
      return std::unexpected("配置文件中的 " + dotted_key_text(path) + " 是表，无法写入单个值");
    } else if (!is_table(ctx.node(c).kind)) {
      return std::unexpected("配置文件中的 " + dotted_key_text(path, i + 1) + " 不是表，无法写入");
    } else {
      current = c;
    }
  }
  std::string after = applied(doc.text, *edit);
  // doc.text changes only after the full parser confirms that the result equals `change` applied
  // to the old text.
  if (!applies_exactly(doc.text, after, change)) return std::unexpected(edit_failure(path));
  doc.text = std::move(after);
  return {};
}

// ---- Whole tables -----------------------------------------------------------------------------

bool starts_with_path(const std::vector<std::string>& key, const std::vector<std::string>& path) {
  return key.size() >= path.size() && std::equal(path.begin(), path.end(), key.begin());
}

// Where a table is written: the byte ranges that define it (sorted, not overlapping), and the start of
// its own [path] section when it has one.
struct TablePlace {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::optional<std::size_t> section;
};

// Collects each section whose header key starts with `path`, from its header line up to the
// comment block of the next header (or the end of the text). It also collects each entry whose
// full key, header key plus its own, starts with `path`. A path leading into an inline-table entry
// is refused.
std::expected<TablePlace, std::string> table_place(const Context& ctx, const std::vector<std::string>& path) {
  TablePlace place;
  const Scan& s = ctx.scan;
  for (std::size_t i = 0; i < s.headers.size(); ++i) {
    const Header& h = s.headers[i];
    if (!starts_with_path(h.key, path)) continue;
    // The first header that equals `path` exactly is where a replacement section goes.
    if (h.key == path && !place.section) place.section = h.line_start;
    const std::size_t end =
        i + 1 < s.headers.size() ? ctx.comment_block_start(s.headers[i + 1].line_start) : ctx.text.size();
    place.ranges.emplace_back(h.line_start, std::max(end, h.end));
  }
  for (const Body& body : s.bodies) {
    if (body.is_inline) continue;  // reached only through an entry of a section, checked there
    for (const Entry& e : body.entries) {
      std::vector<std::string> full;
      if (body.header >= 0) full = s.headers[static_cast<std::size_t>(body.header)].key;
      full.insert(full.end(), e.key.begin(), e.key.end());
      if (starts_with_path(full, path)) {
        // Under [a], the entry `b.c = 1` has the full key {a,b,c} and belongs to path {a,b}.
        place.ranges.emplace_back(e.line_start, e.end);
      } else if (starts_with_path(path, full) && e.kind == ValueKind::inline_table) {
        return std::unexpected("配置文件中的 " + dotted_key_text(path) + " 写在内联表里，请手动修改");
      }
    }
  }
  std::sort(place.ranges.begin(), place.ranges.end());
  std::vector<std::pair<std::size_t, std::size_t>> merged;
  for (const auto& range : place.ranges) {
    // Ranges that overlap or touch are joined, so each byte is dropped once.
    if (!merged.empty() && range.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, range.second);
    else
      merged.push_back(range);
  }
  // A table at the end takes the blank lines above it along, as it was added with them.
  if (!merged.empty() && merged.back().second == ctx.text.size()) {
    std::size_t& start = merged.back().first;
    // Steps back over LF or CRLF while it follows another line break. In "x = 1\n\n[t]" a range
    // starting at [t] (7) moves to 6, leaving "x = 1\n" after removal.
    while (start > 1 && ctx.text[start - 1] == '\n' &&
           (ctx.text[start - 2] == '\n' || (start > 2 && ctx.text[start - 2] == '\r' && ctx.text[start - 3] == '\n')))
      start -= ctx.text[start - 2] == '\r' ? 2 : 1;
  }
  place.ranges = std::move(merged);
  return place;
}

// The lines of a [path] section holding `entries`, table values as sections after it.
std::string section_text(const std::vector<std::string>& path, const SectionEntries& entries, const std::string& nl) {
  // Scalars and string arrays go under the [path] header. Each map entry becomes its own
  // [path.key] section after them, preceded by a blank line. Example: path {a} with x = "1" and m
  // = {k = "v"} gives [a], x = "1", a blank line, [a.m], k = "v".
  std::string head = "[" + dotted_key_text(path) + "]" + nl, tables;
  for (const auto& [key, value] : entries) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      head += key_text(key) + " = " + quote(*text) + nl;
    } else if (const auto* flag = std::get_if<bool>(&value)) {
      head += key_text(key) + " = " + (*flag ? "true" : "false") + nl;
    } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
      head += key_text(key) + " = " + std::to_string(*number) + nl;
    } else if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
      std::string items;
      for (const std::string& item : *list) items += (items.empty() ? "" : ", ") + quote(item);
      head += key_text(key) + " = [" + items + "]" + nl;
    } else {
      std::vector<std::string> sub = path;
      sub.push_back(key);
      tables += nl + "[" + dotted_key_text(sub) + "]" + nl;
      for (const auto& [name, text] : std::get<std::map<std::string, std::string>>(value))
        tables += key_text(name) + " = " + quote(text) + nl;
    }
  }
  return head + tables;
}

// The document with the table at `path` taken out and, when `section` is given, that text put in the
// place of its old section or at the end.
std::expected<std::string, std::string> replaced_table(const Document& doc, const std::vector<std::string>& path,
                                                       const std::string* section, bool& removed) {
  // The tree is not built here; only scan positions are needed. `removed` reports whether any
  // range was found.
  if (path.empty()) return std::unexpected("键路径为空，无法写入");
  for (const std::string& key : path)
    if (!is_valid_utf8(key)) return std::unexpected("键名不是有效的 UTF-8 文本，无法写入");
  const auto scanned = scan(doc.text);
  if (!scanned) return std::unexpected("配置文件不是有效的 TOML：" + scanned.error());
  const std::vector<Node> no_nodes;
  const Context ctx{doc.text, *scanned, no_nodes, line_break_of(doc.text)};
  auto place = table_place(ctx, path);
  if (!place) return std::unexpected(place.error());
  removed = !place->ranges.empty();
  std::string out;
  std::size_t at = 0;
  bool placed = false;
  for (const auto& [start, end] : place->ranges) {
    out += doc.text.substr(at, start - at);
    if (section && place->section == start) {
      out += *section;
      // When text follows the replaced range, the extra line break leaves a blank line between the
      // new section and that text.
      if (end < doc.text.size()) out += ctx.nl;
      placed = true;
    }
    at = end;
  }
  out += doc.text.substr(at);
  if (section && !placed) {
    // The section is appended after a final line break and a blank line; an empty document gets
    // the section alone.
    if (!out.empty() && !out.ends_with('\n')) out += ctx.nl;
    if (!out.empty()) out += ctx.nl;
    out += *section;
  }
  return out;
}

}  // namespace

std::expected<Document, std::string> parse(std::string_view text) {
  // Both the full parser and the scan-and-tree pass must accept, so later edits never meet a text
  // the scan cannot place.
  if (auto checked = check_syntax(text); !checked) {
    return std::unexpected("不是有效的 TOML：" + checked.error());
  }
  const auto scanned = scan(text);
  if (!scanned) return std::unexpected("不是有效的 TOML：" + scanned.error());
  if (!TreeBuilder(*scanned).build()) return std::unexpected(std::string("不是有效的 TOML：表的结构有误"));
  return Document{std::string(text)};
}

Document empty_document() {
  return Document{};
}

std::expected<void, std::string> set_string(Document& doc, const std::vector<std::string>& path,
                                            std::string_view value) {
  if (!is_valid_utf8(value)) return std::unexpected("写入的值不是有效的 UTF-8 文本");
  return set_value(doc, path, quote(value), Change{path, std::string(value)});
}

std::expected<void, std::string> set_bool(Document& doc, const std::vector<std::string>& path, bool value) {
  return set_value(doc, path, value ? "true" : "false", Change{path, value});
}

std::expected<void, std::string> set_integer(Document& doc, const std::vector<std::string>& path,
                                             long long value) {
  return set_value(doc, path, std::to_string(value), Change{path, value});
}

// Drops root entries whose first key segment is `key`, and every section whose header starts with
// it. Ranges are erased back to front so that earlier offsets stay valid. Any failure returns
// false and leaves the document as it was.
bool remove_top_level_key(Document& doc, std::string_view key) {
  const auto scanned = scan(doc.text);
  if (!scanned) return false;
  const Scan& s = *scanned;
  const std::vector<Node> no_nodes;
  const Context ctx{doc.text, s, no_nodes, line_break_of(doc.text)};
  // Byte ranges to drop: root entries under the key, and every section whose header starts with it.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (const Entry& e : s.bodies[0].entries) {
    if (e.key.front() == key) ranges.emplace_back(e.line_start, e.end);
  }
  for (std::size_t i = 0; i < s.headers.size(); ++i) {
    if (s.headers[i].key.front() != key) continue;
    const std::size_t end =
        i + 1 < s.headers.size() ? ctx.comment_block_start(s.headers[i + 1].line_start) : doc.text.size();
    ranges.emplace_back(s.headers[i].line_start, std::max(end, s.headers[i].end));
  }
  if (ranges.empty()) return false;
  std::string after = doc.text;
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) after.erase(it->first, it->second - it->first);
  // The removal change also fails when the key was not a top-level key of the old text.
  if (!applies_exactly(doc.text, after, Change{{std::string(key)}, std::monostate{}})) return false;
  doc.text = std::move(after);
  return true;
}

// False when nothing exists at `path`; an error when the resulting text does not hold exactly the
// old values minus that table.
std::expected<bool, std::string> remove_table(Document& doc, const std::vector<std::string>& path) {
  bool removed = false;
  auto after = replaced_table(doc, path, nullptr, removed);
  if (!after) return std::unexpected(after.error());
  if (!removed) return false;
  if (!replaces_exactly(doc.text, *after, path, nullptr)) return std::unexpected(edit_failure(path));
  doc.text = std::move(*after);
  return true;
}

std::expected<void, std::string> put_section(Document& doc, const std::vector<std::string>& path,
                                             const SectionEntries& entries) {
  // Every key and string is checked for UTF-8 before any text is built, since quote writes bytes
  // unchanged.
  for (const auto& [key, value] : entries) {
    bool valid = is_valid_utf8(key);
    if (const auto* text = std::get_if<std::string>(&value)) valid = valid && is_valid_utf8(*text);
    if (const auto* list = std::get_if<std::vector<std::string>>(&value))
      for (const std::string& item : *list) valid = valid && is_valid_utf8(item);
    if (const auto* table = std::get_if<std::map<std::string, std::string>>(&value))
      for (const auto& [name, text] : *table) valid = valid && is_valid_utf8(name) && is_valid_utf8(text);
    if (!valid) return std::unexpected("写入的值不是有效的 UTF-8 文本");
  }
  const std::string section = section_text(path, entries, line_break_of(doc.text));
  bool removed = false;
  auto after = replaced_table(doc, path, &section, removed);
  if (!after) return std::unexpected(after.error());
  // The old table at `path` is replaced by `entries`, or the section is appended when there was
  // none; the result is verified before it is kept.
  if (!replaces_exactly(doc.text, *after, path, &entries)) return std::unexpected(edit_failure(path));
  doc.text = std::move(*after);
  return {};
}

std::string render(const Document& doc) {
  return doc.text;
}

}  // namespace orvane::toml_edit
