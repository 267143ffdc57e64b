#include "actions/verify_question.h"

#include <random>

#include "actions/verify_output.h"

namespace orvane {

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
    if (line.ends_with('.'))
      line.remove_suffix(1);
    else if (line.ends_with("。"))
      line.remove_suffix(std::string_view("。").size());
    if (line == answer) return true;
  }
  return false;
}

}  // namespace orvane
