#include "formats/yaml_edit.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "formats/yaml_mapping.h"
#include "formats/yaml_scan.h"
#include "formats/yaml_text.h"

namespace orvane::yaml_edit {
namespace {

using yaml_scan::Kind;
using yaml_scan::Node;
using yaml_scan::Scan;
using yaml_text::block_lines;
using yaml_text::flow_text;
using yaml_text::is_collection;
using yaml_text::is_flat;
using yaml_text::item_lines;
using yaml_text::joined;
using yaml_text::scalar_text;
using yaml_text::Style;

// ---- Edits -----------------------------------------------------------------------------------

struct Edit {
  std::size_t pos = 0;
  std::size_t length = 0;
  std::string text;
};

// The edits applied in one pass; none when two of them overlap.
std::optional<std::string> applied(std::string_view text, std::vector<Edit> edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
    return a.pos != b.pos ? a.pos < b.pos : a.length < b.length;
  });
  std::string out;
  std::size_t at = 0;
  for (const Edit& e : edits) {
    if (e.pos < at) return std::nullopt;
    out += text.substr(at, e.pos - at);
    out += e.text;
    at = e.pos + e.length;
  }
  out += text.substr(at);
  return out;
}

std::optional<YAML::Node> loaded(std::string_view text, std::string* error = nullptr) {
  try {
    std::vector<YAML::Node> docs = YAML::LoadAll(std::string(text));
    if (docs.size() > 1) {
      if (error) *error = "文件里有多个 YAML 文档，Orvane 无法在原处修改";
      return std::nullopt;
    }
    return docs.empty() ? YAML::Node(YAML::NodeType::Null) : docs.front();
  } catch (const YAML::Exception& failure) {
    if (error) *error = "第 " + std::to_string(failure.mark.line + 1) + " 行：" + failure.msg;
    return std::nullopt;
  }
}

// The document's values: an object, empty for a document without content; none when it does not parse
// as one mapping.
std::optional<Json> document_value(std::string_view text) {
  std::optional<YAML::Node> root = loaded(text);
  if (!root) return std::nullopt;
  if (root->IsNull()) return Json::object();
  if (!root->IsMap()) return std::nullopt;
  return json_of_yaml(*root);
}

// Where a value sits: the document itself, after "key:", or after "-".
struct Slot {
  enum class Kind { root, member, item } kind = Kind::root;
  std::size_t after = 0;   // just after the ":" or "-"
  std::size_t line = 0;    // the line of the key or dash
  std::size_t column = 0;  // the column of the key or dash
};

class Editor {
 public:
  Editor(std::string_view text, const Scan& scan, const std::vector<std::string>& first_keys)
      : text_(text), scan_(scan) {
    style_.first_keys = first_keys;
    find_style(scan_.root);
    if (!seq_offset_found_) style_.seq_offset = style_.step;
  }

  std::vector<Edit> edits;
  std::string error;

  bool assign(int index, const YAML::Node& have, const Json& want, const Slot& slot,
              const std::string& where) {
    std::optional<Json> current = json_of_yaml(have);
    if (!current) return fail("YAML 中有循环引用，或别名展开后过大，Orvane 无法在原处修改");
    if (slot.kind == Slot::Kind::root && current->is_null()) current = Json::object();
    if (*current == want) return true;
    const Node& n = scan_.node(index);
    if (n.props) return fail_at(n.first_line, where, "带有锚点、别名或标签，Orvane 无法在原处修改");
    if (n.kind == Kind::mapping && have.IsMap() && want.is_object() && !want.empty())
      return edit_mapping(n, have, want, slot, where);
    if (n.kind == Kind::sequence && have.IsSequence() && want.is_array() && !want.empty())
      return edit_sequence(n, have, want, slot, where);
    // A flow collection is rewritten only whole: on one line when flat, in block style when it was empty
    // or becomes a collection of the other kind; a change inside one that keeps its kind is refused.
    const bool same_kind = want.is_array() == current->is_array() && want.is_object() == current->is_object();
    if (n.kind == Kind::flow && is_collection(want) && !is_flat(want) && !current->empty() && same_kind)
      return fail_at(n.first_line, where, "是流式写法（[…] 或 {…}），Orvane 无法在原处修改");
    if (slot.kind == Slot::Kind::root && n.kind != Kind::empty && n.kind != Kind::flow &&
        n.kind != Kind::mapping)
      return fail("最外层不是键值映射，Orvane 无法在原处修改");
    return replace(n, want, slot);
  }

 private:
  std::string_view text_;
  const Scan& scan_;
  Style style_;
  bool step_found_ = false;
  bool seq_offset_found_ = false;

  const yaml_scan::Line& line(std::size_t i) const {
    return scan_.lines[i];
  }

  bool fail(std::string reason) {
    error = std::move(reason);
    return false;
  }
  bool fail_at(std::size_t line_index, const std::string& where, std::string_view reason) {
    return fail("第 " + std::to_string(line_index + 1) + " 行" + (where.empty() ? "" : "的 " + where + " ") +
                std::string(reason));
  }
  bool layout_mismatch(std::size_t line_index) {
    return fail("第 " + std::to_string(line_index + 1) + " 行的写法 Orvane 无法在原处修改");
  }

  // The document's own indentation: how far a nested mapping and a sequence sit in from their key.
  void find_style(int index) {
    const Node& n = scan_.node(index);
    for (const yaml_scan::Member& m : n.members) {
      const Node& value = scan_.node(m.value);
      if (value.first_line > m.line && value.kind == Kind::mapping && !step_found_ &&
          value.column > n.column) {
        style_.step = value.column - n.column;
        step_found_ = true;
      }
      if (value.first_line > m.line && value.kind == Kind::sequence && !seq_offset_found_ &&
          value.column >= n.column) {
        style_.seq_offset = value.column - n.column;
        seq_offset_found_ = true;
      }
      find_style(m.value);
    }
    for (const yaml_scan::Item& item : n.items) find_style(item.value);
  }

  bool starts_its_line(std::size_t pos, std::size_t line_index) const {
    return pos == line(line_index).start + line(line_index).indent;
  }

  // Takes out whole lines, with the blank lines above them when blank lines (or the end) follow them, so
  // that entries stay one blank line apart; a text without a final line break keeps going without one.
  void remove_lines(std::size_t first, std::size_t last) {
    if (last + 1 == scan_.lines.size() || line(last + 1).blank)
      while (first > 0 && line(first - 1).blank) --first;
    const yaml_scan::Line& l = line(last);
    // (Not the line break that ends a block scalar's text: it is part of its value.)
    const bool after_block_scalar =
        first > 0 && std::any_of(scan_.nodes.begin(), scan_.nodes.end(), [&](const Node& n) {
          return n.kind == Kind::block_scalar && n.last_line == first - 1;
        });
    if (l.next == text_.size() && l.end == text_.size() && first > 0 && !after_block_scalar)
      edits.push_back({line(first - 1).end, l.end - line(first - 1).end, ""});
    else
      edits.push_back({line(first).start, l.next - line(first).start, ""});
  }

  // New lines after line `after_line`.
  void insert_after(std::size_t after_line, const std::vector<std::string>& lines) {
    const yaml_scan::Line& l = line(after_line);
    if (l.next == l.end)  // the last line, without a line break
      edits.push_back({l.end, 0, scan_.nl + joined(lines, scan_.nl)});
    else
      edits.push_back({l.next, 0, joined(lines, scan_.nl) + scan_.nl});
  }

  // The comment on the line of a key that is not part of its old value, kept when the value is replaced.
  std::string key_comment(const Slot& slot, const Node& n) const {
    const yaml_scan::Line& l = line(slot.line);
    std::size_t from = l.end;
    if (n.kind == Kind::empty || n.first_line > slot.line)
      from = slot.after;
    else if (n.last_line == slot.line)
      from = n.end;
    const std::string_view rest = text_.substr(from, l.end - from);
    const std::size_t hash = rest.find_first_not_of(" \t");
    return hash != std::string_view::npos && rest[hash] == '#' ? std::string(rest) : std::string();
  }

  bool replace(const Node& n, const Json& want, const Slot& slot) {
    std::string inline_text;
    bool block = false;
    if (!is_collection(want))
      inline_text = scalar_text(want, n.kind == Kind::scalar ? n.quote : 0);
    else if (want.empty())
      inline_text = want.is_object() ? "{}" : "[]";
    else if (n.kind == Kind::flow && is_flat(want))
      inline_text = flow_text(want);
    else
      block = true;

    if (slot.kind == Slot::Kind::root) {
      if (!block) {
        edits.push_back({n.start, n.end - n.start, inline_text});
        return true;
      }
      std::vector<std::string> lines;
      block_lines(want, 0, style_, lines);
      std::string body = joined(lines, scan_.nl);
      if (n.kind != Kind::empty) {
        edits.push_back({n.start, n.end - n.start, body});
        return true;
      }
      const std::size_t pos = n.start;
      const bool at_line_start = pos == 0 || text_[pos - 1] == '\n';
      if (!at_line_start) body = scan_.nl + body;
      if (pos < text_.size() || text_.empty() || text_.back() == '\n') body += scan_.nl;
      edits.push_back({pos, 0, body});
      return true;
    }

    if (!block) {
      if (n.kind == Kind::empty)
        edits.push_back({slot.after, 0, " " + inline_text});
      else if (n.first_line == slot.line)
        edits.push_back({n.start, n.end - n.start, inline_text});
      else
        edits.push_back(
            {slot.after, line(n.last_line).end - slot.after, " " + inline_text + key_comment(slot, n)});
      return true;
    }

    std::vector<std::string> lines;
    const std::size_t end = n.kind == Kind::empty ? slot.after : line(n.last_line).end;
    if (slot.kind == Slot::Kind::item) {
      // Written on the dash's line: "- key: value" with the rest below it.
      block_lines(want, slot.column + 2, style_, lines);
      lines.front() = lines.front().substr(slot.column + 2);
      edits.push_back({slot.after, end - slot.after, " " + joined(lines, scan_.nl)});
      return true;
    }
    block_lines(want, slot.column + (want.is_object() ? style_.step : style_.seq_offset), style_, lines);
    if (n.kind == Kind::empty)
      edits.push_back({line(slot.line).end, 0, scan_.nl + joined(lines, scan_.nl)});
    else
      edits.push_back(
          {slot.after, end - slot.after, key_comment(slot, n) + scan_.nl + joined(lines, scan_.nl)});
    return true;
  }

  bool edit_mapping(const Node& n, const YAML::Node& have, const Json& want, const Slot& slot,
                    const std::string& where) {
    if (have.size() != n.members.size()) return layout_mismatch(n.first_line);
    std::vector<std::string> keys;
    std::vector<YAML::Node> values;
    std::size_t i = 0;
    for (auto it = have.begin(); it != have.end(); ++it, ++i) {
      std::string key = it->first.IsScalar() ? it->first.Scalar() : std::string();
      if (std::find(keys.begin(), keys.end(), key) != keys.end())
        return fail_at(n.members[i].line, "", "有重复的键 " + key + "，Orvane 无法在原处修改");
      if (it->first.Mark().line >= 0 && static_cast<std::size_t>(it->first.Mark().line) != n.members[i].line)
        return layout_mismatch(n.members[i].line);
      keys.push_back(std::move(key));
      values.push_back(it->second);
    }
    // The first key written after a dash cannot lose its line to the next one in place.
    if (!want.contains(keys.front()) && !starts_its_line(n.members.front().key_start, n.members.front().line))
      return replace(n, want, slot);
    for (std::size_t m = 0; m < keys.size(); ++m) {
      const yaml_scan::Member& member = n.members[m];
      if (!want.contains(keys[m])) {
        remove_lines(member.line, scan_.node(member.value).last_line);
        continue;
      }
      const Slot inner{Slot::Kind::member, member.colon_end, member.line, n.column};
      if (!assign(member.value, values[m], want[keys[m]], inner,
                  where.empty() ? keys[m] : where + "." + keys[m]))
        return false;
    }
    Json added = Json::object();
    for (const auto& [key, value] : want.items())
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) added[key] = value;
    if (!added.empty()) {
      std::vector<std::string> lines;
      block_lines(added, n.column, style_, lines);
      insert_after(n.last_line, lines);
    }
    return true;
  }

  // Both mappings naming themselves alike, or two values of which neither is a mapping: the new one is
  // written over the old one rather than beside it.
  static bool same_entry(const Json& a, const Json& b) {
    if (a.is_object() != b.is_object()) return false;
    if (!a.is_object()) return true;
    const auto x = a.find("name");
    const auto y = b.find("name");
    if ((x == a.end()) != (y == b.end())) return false;
    return x == a.end() || *x == *y;
  }

  // Where new items go before item `index`: above the comment lines directly over it.
  std::size_t before_item(const Node& n, std::size_t index, const Slot& slot) const {
    const std::size_t bound = index > 0 ? scan_.node(n.items[index - 1].value).last_line : slot.line;
    std::size_t first = n.items[index].line;
    while (first > bound + 1 && line(first - 1).comment && line(first - 1).indent >= n.column) --first;
    return first;
  }

  bool edit_sequence(const Node& n, const YAML::Node& have, const Json& want, const Slot& slot,
                     const std::string& where) {
    if (have.size() != n.items.size()) return layout_mismatch(n.first_line);
    std::vector<Json> old;
    for (const YAML::Node& item : have) {
      std::optional<Json> value = json_of_yaml(item);
      if (!value) return fail("YAML 中有循环引用，或别名展开后过大，Orvane 无法在原处修改");
      old.push_back(std::move(*value));
    }
    const std::size_t count = old.size(), wanted = want.size();
    // Longest run of equal items kept in order.
    std::vector<std::vector<std::size_t>> lcs(count + 1, std::vector<std::size_t>(wanted + 1, 0));
    for (std::size_t i = count; i-- > 0;)
      for (std::size_t j = wanted; j-- > 0;)
        lcs[i][j] = old[i] == want[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    std::vector<std::pair<std::size_t, std::size_t>> kept;
    for (std::size_t i = 0, j = 0; i < count && j < wanted;) {
      if (old[i] == want[j]) {
        kept.emplace_back(i++, j++);
      } else if (lcs[i + 1][j] >= lcs[i][j + 1]) {
        ++i;
      } else {
        ++j;
      }
    }
    kept.emplace_back(count, wanted);

    // Item offsets: new items' lines after the first as far in as the existing items' are.
    std::size_t offset = 2;
    for (const yaml_scan::Item& item : n.items) {
      const Node& value = scan_.node(item.value);
      if (value.kind == Kind::mapping && value.first_line == item.line) {
        offset = value.column - (item.dash - line(item.line).start);
        break;
      }
    }
    auto new_items = [&](const std::vector<std::size_t>& indices) {
      std::vector<std::string> lines;
      for (std::size_t j : indices)
        item_lines(want[j], n.column, std::max<std::size_t>(offset, 2), style_, lines);
      return lines;
    };
    auto put_before = [&](std::size_t index, std::vector<std::size_t>& pending) {
      if (pending.empty()) return;
      std::vector<std::string> lines = new_items(pending);
      if (index < count)
        edits.push_back({line(before_item(n, index, slot)).start, 0, joined(lines, scan_.nl) + scan_.nl});
      else
        insert_after(n.last_line, lines);
      pending.clear();
    };
    auto remove_item = [&](std::size_t i) {
      const yaml_scan::Item& item = n.items[i];
      if (!starts_its_line(item.dash, item.line)) return layout_mismatch(item.line);
      remove_lines(item.line, scan_.node(item.value).last_line);
      return true;
    };

    std::size_t i = 0, j = 0;
    for (const auto& [keep_old, keep_want] : kept) {
      // The hunk old[i, keep_old) becomes want[j, keep_want).
      std::vector<std::size_t> pending;
      std::size_t next_old = i;
      for (; j < keep_want; ++j) {
        std::size_t match = next_old;
        while (match < keep_old && !same_entry(old[match], want[j])) ++match;
        if (match == keep_old) {
          pending.push_back(j);
          continue;
        }
        for (; next_old < match; ++next_old)
          if (!remove_item(next_old)) return false;
        put_before(match, pending);
        const yaml_scan::Item& item = n.items[match];
        const Slot inner{Slot::Kind::item, item.dash + 1, item.line, item.dash - line(item.line).start};
        if (!assign(item.value, have[match], want[j], inner, where)) return false;
        next_old = match + 1;
      }
      for (; next_old < keep_old; ++next_old)
        if (!remove_item(next_old)) return false;
      put_before(keep_old, pending);
      i = keep_old + 1;
      j = keep_want + 1;
    }
    return true;
  }
};

}  // namespace

std::expected<Document, std::string> parse(std::string_view text) {
  std::string error;
  std::optional<YAML::Node> root = loaded(text, &error);
  if (!root) return std::unexpected(error);
  if (!root->IsNull() && !root->IsMap())
    return std::unexpected(std::string("最外层不是键值映射，Orvane 无法在原处修改"));
  if (!json_of_yaml(*root))
    return std::unexpected(std::string("YAML 中有循环引用，或别名展开后过大，Orvane 无法在原处修改"));
  if (auto scanned = yaml_scan::scan(text); !scanned) return std::unexpected(scanned.error());
  return Document{std::string(text)};
}

Json value(const Document& doc) {
  return document_value(doc.text).value_or(Json::object());
}

std::expected<void, std::string> assign(Document& doc, const Json& want,
                                        const std::vector<std::string>& first_keys) {
  if (!want.is_object()) return std::unexpected(std::string("写入的内容不是键值映射"));
  auto scanned = yaml_scan::scan(doc.text);
  if (!scanned) return std::unexpected(scanned.error());
  std::string error;
  std::optional<YAML::Node> root = loaded(doc.text, &error);
  if (!root) return std::unexpected(error);
  Editor editor(doc.text, *scanned, first_keys);
  if (!editor.assign(scanned->root, *root, want, {}, "")) return std::unexpected(editor.error);
  std::optional<std::string> after = applied(doc.text, editor.edits);
  if (!after || document_value(*after) != want)
    return std::unexpected(std::string("修改后的内容未通过校验，Orvane 无法在原处修改"));
  doc.text = std::move(*after);
  return {};
}

}  // namespace orvane::yaml_edit
