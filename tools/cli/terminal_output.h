// What the typed form prints for people: colour only on a terminal (and never with NO_COLOR), tables and
// paragraphs that fit the terminal's width (80 columns when it is not a terminal), East Asian wide
// characters counted as two columns.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::cli {

struct Style {
  bool colour = false;
  size_t width = 80;
};

// For standard output: colour when it is a terminal, NO_COLOR is unset or empty and TERM is not "dumb";
// the terminal's width when it has one (at least 40), else 80.
Style stdout_style();

enum class Tone { plain, good, warn, bad, dim, bold };

// The text in the tone's colour, or unchanged without colour.
std::string paint(const Style& style, Tone tone, std::string_view text);

// Terminal columns the UTF-8 text takes.
size_t display_width(std::string_view text);

// Which end of a text too wide is cut off (and replaced by "…").
enum class Cut { end, start };
std::string fit_width(std::string_view text, size_t width, Cut cut = Cut::end);

struct Column {
  std::string_view title;
  Cut cut = Cut::end;
  size_t least = 6;   // it is never cut narrower than this (nor than its title)
  int keep = 1;       // columns that matter less (lower) are cut first
};

struct Cell {
  std::string text;
  Tone tone = Tone::plain;
};

// The titles, then the rows, columns two spaces apart. When the table is wider than the style's width,
// columns are cut one column at a time until it fits: of those that can still give, the widest of the
// lowest `keep`.
void print_table(std::ostream& out, const Style& style, const std::vector<Column>& columns,
                 const std::vector<std::vector<Cell>>& rows);

// The paragraph broken into lines of at most `width` columns, each after `indent` spaces (counted in the
// width); words of Latin letters are not broken unless longer than a line.
std::vector<std::string> wrap_text(std::string_view text, size_t width, size_t indent = 0);

}  // namespace orvane::cli
