/*
 * Builds and applies a line-based delta of a target against a base. make_delta walks both texts
 * together: equal lines become copies by base offset, and at a difference it looks up to
 * kLookahead lines ahead in each for the nearest equal pair, inserting the target lines passed
 * over. DeltaWriter merges adjacent copies and consecutive inserts into single commands. A delta
 * larger than half the target is refused. apply_delta replays the commands against the base and
 * fails on any malformed command or one reaching outside the base.
 */
#include "history/history_delta.h"

#include <charconv>
#include <vector>

namespace orvane {
namespace {

// Lines looked ahead in each text for the next pair that matches again.
constexpr size_t kLookahead = 16;

// "c OFFSET LENGTH\n" copies from the base, "i LENGTH\n" and LENGTH raw bytes inserts.
class DeltaWriter {
 public:
  void copy(size_t offset, size_t length) {
    if (length == 0) return;
    // A copy that starts right where the pending one ends in the base extends it, so a run of
    // equal lines becomes one command.
    if (kind_ == 'c' && offset_ + length_ == offset) {
      length_ += length;
      return;
    }
    flush();
    kind_ = 'c', offset_ = offset, length_ = length;
  }
  void insert(std::string_view bytes) {
    if (bytes.empty()) return;
    // A pending copy is written out first, so commands stay in the target's order.
    if (kind_ != 'i') flush();
    kind_ = 'i';
    pending_.append(bytes);
  }
  std::string finish() {
    flush();
    return std::move(out_);
  }
  // Counts inserted bytes not yet flushed, so make_delta can stop early; a pending copy's command
  // is not counted until flushed.
  size_t size() const { return out_.size() + pending_.size(); }

 private:
  std::string out_, pending_;
  char kind_ = 0;
  size_t offset_ = 0, length_ = 0;

  void flush() {
    if (kind_ == 'c') out_ += "c " + std::to_string(offset_) + " " + std::to_string(length_) + "\n";
    if (kind_ == 'i') {
      out_ += "i " + std::to_string(pending_.size()) + "\n";
      out_ += pending_;
      pending_.clear();
    }
    kind_ = 0;
  }
};

// The offset just past the line starting at `at`, its '\n' included; the text's end for a last
// line without one.
size_t line_end(std::string_view text, size_t at) {
  size_t nl = text.find('\n', at);
  return nl == std::string_view::npos ? text.size() : nl + 1;
}

// The starts of up to kLookahead + 1 lines from `at`, and the end of the last.
std::vector<size_t> next_lines(std::string_view text, size_t at) {
  std::vector<size_t> starts;
  for (size_t k = 0; k <= kLookahead && at < text.size(); ++k) {
    starts.push_back(at);
    at = line_end(text, at);
  }
  starts.push_back(at);
  return starts;
}

std::string_view line_at(std::string_view text, const std::vector<size_t>& starts, size_t k) {
  return text.substr(starts[k], starts[k + 1] - starts[k]);
}

// Reads a decimal number that must be followed directly by `end` and consumes both; fails on no
// digits, overflow or another character after the digits.
bool read_number(std::string_view& text, size_t& value, char end) {
  auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || stop == text.data() + text.size() || *stop != end) return false;
  text.remove_prefix(static_cast<size_t>(stop - text.data()) + 1);
  return true;
}

}  // namespace

std::optional<std::string> make_delta(std::string_view base, std::string_view target) {
  DeltaWriter delta;
  size_t i = 0, j = 0;
  while (j < target.size()) {
    const size_t base_end = line_end(base, i), target_end = line_end(target, j);
    if (i < base.size() && base.substr(i, base_end - i) == target.substr(j, target_end - j)) {
      delta.copy(i, base_end - i);
      i = base_end, j = target_end;
      continue;
    }
    // The nearest pair of lines, a lines on in the base and b on in the target, that are equal again.
    const std::vector<size_t> from_base = next_lines(base, i), from_target = next_lines(target, j);
    const size_t base_lines = from_base.size() - 1, target_lines = from_target.size() - 1;
    // Pairs are tried by growing a + b, so (1, 0) comes before (0, 2); the first equal pair found
    // is the nearest. With the base used up, base_lines is 0 and nothing matches.
    auto resync = [&]() -> std::optional<std::pair<size_t, size_t>> {
      for (size_t distance = 1; distance <= base_lines + target_lines; ++distance)
        for (size_t a = 0; a <= distance; ++a)
          if (a < base_lines && distance - a < target_lines &&
              line_at(base, from_base, a) == line_at(target, from_target, distance - a))
            return std::pair(a, distance - a);
      return std::nullopt;
    };
    const auto again = resync();
    if (!again) {
      // The base is used up, or the target ends within a few lines: the rest goes in whole.
      if (i < base.size() && target_lines > kLookahead) return std::nullopt;
      delta.insert(target.substr(j));
      break;
    }
    const auto [a, b] = *again;
    delta.insert(target.substr(j, from_target[b] - j));
    i = from_base[a];
    j = from_target[b];
    // Checked each round, so a target that barely matches stops before building a delta that would
    // be thrown away.
    if (delta.size() > target.size() / 2) return std::nullopt;
  }
  std::string out = delta.finish();
  // The last copy command is only counted now; a 100000-byte target allows a delta of at most
  // 50000 bytes.
  if (out.size() > target.size() / 2) return std::nullopt;
  return out;
}

std::optional<std::string> apply_delta(std::string_view base, std::string_view delta) {
  std::string out;
  while (!delta.empty()) {
    const char kind = delta.front();
    if (delta.size() < 2 || delta[1] != ' ') return std::nullopt;
    delta.remove_prefix(2);
    size_t first = 0, length = 0;
    if (kind == 'c') {
      if (!read_number(delta, first, ' ') || !read_number(delta, length, '\n')) return std::nullopt;
      // Two checks, so first + length is never computed and cannot overflow.
      if (first > base.size() || length > base.size() - first) return std::nullopt;
      out.append(base.substr(first, length));
    } else if (kind == 'i') {
      // The inserted bytes follow the length line directly and may hold any byte, newlines
      // included.
      if (!read_number(delta, length, '\n') || length > delta.size()) return std::nullopt;
      out.append(delta.substr(0, length));
      delta.remove_prefix(length);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace orvane
