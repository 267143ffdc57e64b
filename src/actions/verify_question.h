// The question of a verification run: one whose answer the prompt does not contain, so that a tool that
// only repeats the prompt, or prints it and ends without an answer, cannot pass.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

struct VerifyQuestion {
  std::string prompt;  // "Add 317 and 482. Reply with only the sum, digits only."
  std::string answer;  // "799"
};

// A small sum, new for each run.
VerifyQuestion new_verify_question();

// Whether the tool's standard output (without terminal codes) gives the answer alone on one of its lines;
// a final full stop is allowed.
bool gives_answer(std::string_view out, std::string_view answer);

}  // namespace orvane
