/*
 * Lays out text for a terminal by display columns rather than bytes: next_char decodes one UTF-8
 * character, char_width counts it as one or two columns, and display_width, fit_width and
 * wrap_text build on those. stdout_style decides colour and width from the terminal and
 * environment, paint applies a tone, and print_table sizes its columns, shrinking them in each
 * column's keep order until the line fits, then fits and pads every cell.
 */
#include "terminal_output.h"
#include "history/secret_mask.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace orvane::cli {

namespace {

// One UTF-8 character at the start of `text`: its length in bytes and its code point.
std::pair<size_t, char32_t> next_char(std::string_view text) {
  // Text must be non-empty. The lead byte sets the length, clamped to what remains, and 0x7F >>
  // length masks its payload bits; e.g. E4 B8 AD gives length 3, then 0x04, 0x138, 0x4E2D.
  const auto b = static_cast<unsigned char>(text[0]);
  const size_t length = std::min<size_t>(b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4, text.size());
  char32_t c = length == 1 ? b : b & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) c = (c << 6) | (text[k] & 0x3F);
  return {length, c};
}

size_t char_width(char32_t c) {
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                    (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
  // Code points in the listed ranges take two columns; every other one takes one.
  return wide ? 2 : 1;
}

// The characters of the text as byte slices.
std::vector<std::string_view> chars_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const size_t length = next_char(text).first;
    out.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return out;
}

bool colour_wanted() {
  // Colour only when stdout is a terminal, NO_COLOR is unset or empty, and TERM is not "dumb".
  if (!isatty(STDOUT_FILENO)) return false;
  if (const char* no_colour = std::getenv("NO_COLOR"); no_colour && *no_colour) return false;
  const char* term = std::getenv("TERM");
  return !(term && std::string_view(term) == "dumb");
}

std::string padded(const Cell& cell, const Style& style, size_t width, bool last) {
  std::string text = paint(style, cell.tone, cell.text);
  // The width is measured on the uncoloured text, so escape codes never count; cell.text must
  // already fit width, and the last column gets no trailing spaces.
  if (!last) text += std::string(width - display_width(cell.text), ' ');
  return text;
}

}  // namespace

Style stdout_style() {
  Style style;
  style.colour = colour_wanted();
  winsize size{};
  // The terminal width replaces the default only when stdout is a terminal reporting at least 40
  // columns.
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 40)
    style.width = size.ws_col;
  return style;
}

std::string paint(const Style& style, Tone tone, std::string_view text) {
  if (!style.colour || tone == Tone::plain) return std::string(text);
  const char* code = tone == Tone::good ? "32" : tone == Tone::warn ? "33" : tone == Tone::bad ? "31"
                   : tone == Tone::dim  ? "2"  : "1";
  return "\033[" + std::string(code) + "m" + std::string(text) + "\033[0m";
}

size_t display_width(std::string_view text) {
  size_t width = 0;
  while (!text.empty()) {
    auto [length, c] = next_char(text);
    width += char_width(c);
    text.remove_prefix(length);
  }
  return width;
}

std::string fit_width(std::string_view text, size_t width, Cut cut) {
  if (display_width(text) <= width) return std::string(text);
  if (width == 0) return "";
  std::vector<std::string_view> chars = chars_of(text);
  if (cut == Cut::start) std::reverse(chars.begin(), chars.end());
  std::vector<std::string_view> kept;
  // E.g. "abcdefgh" at width 5 keeps four characters: "abcd…" with Cut::end, "…efgh" with
  // Cut::start; a two-column character that would overflow leaves the result a column short.
  size_t used = 1;  // the "…"
  for (std::string_view c : chars) {
    const size_t w = char_width(next_char(c).second);
    if (used + w > width) break;
    kept.push_back(c);
    used += w;
  }
  if (cut == Cut::start) std::reverse(kept.begin(), kept.end());
  std::string out = cut == Cut::start ? "…" : "";
  for (std::string_view c : kept) out += c;
  return cut == Cut::end ? out + "…" : out;
}

void print_table(std::ostream& out, const Style& style, const std::vector<Column>& columns,
                 const std::vector<std::vector<Cell>>& given) {
  // Cells may hold names and texts from files and servers.
  std::vector<std::vector<Cell>> rows = given;
  for (auto& row : rows)
    for (Cell& cell : row) cell.text = without_control_characters(cell.text);
  const size_t n = columns.size();
  std::vector<size_t> widths(n), least(n);
  for (size_t c = 0; c < n; ++c) {
    widths[c] = display_width(columns[c].title);
    // The floor is never below the title, then capped at the natural width so a narrow column has
    // nothing to give.
    least[c] = std::max(columns[c].least, widths[c]);
    for (const auto& row : rows) widths[c] = std::max(widths[c], display_width(row[c].text));
    least[c] = std::min(least[c], widths[c]);
  }
  size_t total = 2 * (n - 1);
  for (size_t w : widths) total += w;
  // Each step takes one column from the lowest-keep column still above its floor, the widest on
  // ties; with keeps 3,3,2,1,0 the keep-0 column gives first, down to its floor. When none can
  // give, the line stays wider than the style.
  while (total > style.width) {
    size_t cut = n;
    for (size_t c = 0; c < n; ++c) {
      if (widths[c] <= least[c]) continue;
      if (cut == n || columns[c].keep < columns[cut].keep ||
          (columns[c].keep == columns[cut].keep && widths[c] > widths[cut]))
        cut = c;
    }
    if (cut == n) break;  // nothing can give any more
    --widths[cut], --total;
  }

  auto print_row = [&](const std::vector<Cell>& cells) {
    std::string line;
    for (size_t c = 0; c < n; ++c) {
      const Cell shown{fit_width(cells[c].text, widths[c], columns[c].cut), cells[c].tone};
      line += padded(shown, style, widths[c], c + 1 == n);
      if (c + 1 < n) line += "  ";
    }
    out << line << "\n";
  };
  std::vector<Cell> titles;
  for (const Column& column : columns) titles.push_back({std::string(column.title), Tone::bold});
  print_row(titles);
  for (const auto& row : rows) print_row(row);
}

std::vector<std::string> wrap_text(std::string_view text, size_t width, size_t indent) {
  // Tokens: a run of ASCII letters, digits and their punctuation, or one other character.
  std::vector<std::string_view> tokens;
  while (!text.empty()) {
    size_t length = next_char(text).first;
    // A run of non-space ASCII bytes stays one token, so words and paths are not split; each space
    // and each non-ASCII character is a token of its own, so lines may break between any two such
    // characters.
    if (length == 1 && text[0] != ' ')
      while (length < text.size() && static_cast<unsigned char>(text[length]) < 0x80 && text[length] != ' ')
        ++length;
    tokens.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  // E.g. width 80 with indent 4 leaves 76 columns; width 12 with indent 4 fails 12 > 14 and falls
  // back to 10.
  const size_t room = width > indent + 10 ? width - indent : 10;
  std::vector<std::string> lines;
  std::string line;
  size_t used = 0;
  for (std::string_view token : tokens) {
    const size_t w = display_width(token);
    if (used + w > room && used > 0) {
      while (line.ends_with(' ')) line.pop_back();
      lines.push_back(std::string(indent, ' ') + line);
      line.clear(), used = 0;
      // The space that forced the break is dropped so the new line does not begin with it.
      if (token == " ") continue;
    }
    if (w > room) {  // a word longer than a line is cut where the line ends
      for (std::string_view c : chars_of(token)) {
        const size_t cw = char_width(next_char(c).second);
        if (used + cw > room) lines.push_back(std::string(indent, ' ') + line), line.clear(), used = 0;
        line += c, used += cw;
      }
      continue;
    }
    line += token, used += w;
  }
  while (line.ends_with(' ')) line.pop_back();
  if (!line.empty()) lines.push_back(std::string(indent, ' ') + line);
  return lines;
}

}  // namespace orvane::cli
