#include "actions/verify_question.h"

#include <algorithm>
#include <random>

#include "actions/verify_output.h"

namespace orvane {
namespace {

// A tool may set its reply off with a mark of its own ("• 8262" in Kimi Code).
std::string_view without_reply_mark(std::string_view line) {
  for (std::string_view mark : {"•", "●", "⏺", "◆", "-", "*", ">"})
    if (line.starts_with(mark)) {
      line.remove_prefix(mark.size());
      return line.substr(std::min(line.find_first_not_of(' '), line.size()));
    }
  return line;
}

}  // namespace

VerifyQuestion new_verify_question() {
  std::random_device seed;
  // Four-digit sums: an answer on its own line never reads as a three-digit HTTP status ("524").
  std::uniform_int_distribution<int> term(1000, 4999);
  const int a = term(seed), b = term(seed);
  return {
      "Add " + std::to_string(a) + " and " + std::to_string(b) + ". Reply with only the sum, digits only.",
      std::to_string(a + b)};
}

bool gives_answer(std::string_view out, std::string_view answer) {
  for (std::string_view line : plain_lines(out)) {
    line = without_reply_mark(line);
    if (line.ends_with('.'))
      line.remove_suffix(1);
    else if (line.ends_with("。"))
      line.remove_suffix(std::string_view("。").size());
    if (line == answer) return true;
  }
  return false;
}

}  // namespace orvane
