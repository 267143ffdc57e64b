#include "history/unified_diff.h"

#include <algorithm>

namespace orvane {
namespace {

constexpr std::size_t kContext = 3;
// Above this many cells the middle part is shown as removed whole and added whole, so a huge file
// cannot make the comparison table eat the memory.
constexpr std::size_t kMaxTableCells = 4'000'000;

struct Line {
  char kind;                  // ' ', '-' or '+'
  std::size_t before, after;  // indexes of the line in each text (the one that applies)
};

// The edit script of before → after: equal lines from a longest common subsequence.
std::vector<Line> edit_script(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::size_t start = 0;
  while (start < a.size() && start < b.size() && a[start] == b[start]) ++start;
  std::size_t end_a = a.size(), end_b = b.size();
  while (end_a > start && end_b > start && a[end_a - 1] == b[end_b - 1]) --end_a, --end_b;

  std::vector<Line> script;
  for (std::size_t i = 0; i < start; ++i) script.push_back({' ', i, i});
  const std::size_t n = end_a - start, m = end_b - start;
  if (n * m <= kMaxTableCells) {
    // common[i][j]: length of the longest common subsequence of a[start+i..end_a) and b[start+j..end_b).
    std::vector<std::vector<unsigned>> common(n + 1, std::vector<unsigned>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
      for (std::size_t j = m; j-- > 0;)
        common[i][j] = a[start + i] == b[start + j] ? common[i + 1][j + 1] + 1
                                                    : std::max(common[i + 1][j], common[i][j + 1]);
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[start + i] == b[start + j]) {
        script.push_back({' ', start + i++, start + j++});
      } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
        script.push_back({'-', start + i++, start + j});  // removals before additions, as diff(1) shows them
      } else {
        script.push_back({'+', start + i, start + j++});
      }
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) script.push_back({'-', start + i, start});
    for (std::size_t j = 0; j < m; ++j) script.push_back({'+', end_a, start + j});
  }
  for (std::size_t i = end_a, j = end_b; i < a.size(); ++i, ++j) script.push_back({' ', i, j});
  return script;
}

std::string range(std::size_t first, std::size_t count) {
  // An empty range names the line before it, as diff(1) does.
  return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

}  // namespace

std::vector<std::string> text_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::string unified_diff(const std::vector<std::string>& before, const std::vector<std::string>& after,
                         std::string_view from_name, std::string_view to_name) {
  const std::vector<Line> script = edit_script(before, after);
  std::string out;
  std::size_t k = 0;
  while (k < script.size()) {
    auto change = std::find_if(script.begin() + k, script.end(), [](const Line& l) { return l.kind != ' '; });
    if (change == script.end()) break;
    // A hunk: context before the change, then changes joined while fewer than 2 × context equal lines
    // separate them, then context after.
    std::size_t first = static_cast<std::size_t>(change - script.begin());
    std::size_t begin = first >= k + kContext ? first - kContext : k;
    std::size_t last = first;
    for (std::size_t i = first, equal_run = 0; i < script.size(); ++i) {
      if (script[i].kind != ' ') {
        last = i;
        equal_run = 0;
      } else if (++equal_run > 2 * kContext) {
        break;
      }
    }
    std::size_t end = std::min(script.size(), last + 1 + kContext);
    std::size_t before_count = 0, after_count = 0;
    for (std::size_t i = begin; i < end; ++i) {
      before_count += script[i].kind != '+';
      after_count += script[i].kind != '-';
    }
    if (out.empty()) out = "--- " + std::string(from_name) + "\n+++ " + std::string(to_name) + "\n";
    out += "@@ -" + range(script[begin].before, before_count) + " +" +
           range(script[begin].after, after_count) + " @@\n";
    for (std::size_t i = begin; i < end; ++i) {
      const Line& line = script[i];
      out += line.kind;
      out += line.kind == '+' ? after[line.after] : before[line.before];
      out += "\n";
    }
    k = end;
  }
  return out;
}

}  // namespace orvane
