#pragma once

// The answers the soak types at the calculator's questions, each with what
// the calculator makes of it: whether it is turned away with "Redo from
// start", the value a rate takes and how the next question shows it as the
// default. With these the soak knows what the screen must show after an
// answer without asking the program.

#include <optional>
#include <span>
#include <string>

namespace morvel::soak {

// The question an answer is for.
enum class Question { Rate, Again };

struct TypedAnswer {
  std::string text;  // typed into an emptied line, before Enter
  bool redo = false;
  // A rate that is taken: the value stored, and its digits as the free
  // number form writes them ("30" for "3e1", "-1.5"). Without a value the
  // item is empty and the default stays.
  std::optional<float> value;
  std::string shownAs;
};

// Numbers of modest size, text that reads as 0, the empty line, a few lines
// turned away, and a long line that runs over several rows.
std::span<const TypedAnswer> RateAnswers();
// "y" in its forms, all of which go on (a long one too), and one turned
// away: the soak's answers never end the program.
std::span<const TypedAnswer> AgainAnswers();

inline std::span<const TypedAnswer> AnswersTo(Question question) {
  return question == Question::Rate ? RateAnswers() : AgainAnswers();
}

}  // namespace morvel::soak
