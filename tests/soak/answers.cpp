/*
 * Holds two fixed tables of typed answers, each built on the first call and handed out as a span,
 * so every call views the same rows. Conversation::Answered reads a row's redo flag, and for a
 * rate that is taken also its value and shown digits.
 */
#include "answers.h"

#include <vector>

namespace morvel::soak {

std::span<const TypedAnswer> RateAnswers() {
  // Static because the span only views the rows; a plain local would leave it dangling. A row with
  // redo set carries no value, as that answer changes no default.
  static const std::vector<TypedAnswer> answers = {
      {"4.55", false, 4.55f, "4.55"},
      {"-1.5", false, -1.5f, "-1.5"},
      {"0", false, 0.0f, "0"},
      {"12.25", false, 12.25f, "12.25"},
      {"3e1", false, 30.0f, "30"},
      {"&H10", false, 16.0f, "16"},
      {"abc", false, 0.0f, "0"},
      {"", false, std::nullopt, ""},
      {" 1 2 ", false, 12.0f, "12"},
      {".5", false, 0.5f, ".5"},
      {"7!", false, 7.0f, "7"},
      {"5%", false, 5.0f, "5"},
      {"2#", false, 2.0f, "2"},
      {"+3", false, 3.0f, "3"},
      {"-0", false, 0.0f, "0"},
      {"1e-3", false, 0.001f, ".001"},
      {"\"8\"", false, 8.0f, "8"},
      {"&O7", false, 7.0f, "7"},
      {"1,2", true, std::nullopt, ""},
      {"abc,", true, std::nullopt, ""},
      {"\"4\" x", true, std::nullopt, ""},
      {"6.5D0", false, 6.5f, "6.5"},
      // Leading zeros count for nothing: a line of two or more rows.
      {std::string(130, '0') + "4.5", false, 4.5f, "4.5"},
      {std::string(90, ' ') + "-2", false, -2.0f, "-2"},
  };
  return answers;
}

std::span<const TypedAnswer> AgainAnswers() {
  // No row has a value, since Answered looks only at redo here.
  static const std::vector<TypedAnswer> answers = {
      {"y", false, std::nullopt, ""},
      {"Y", false, std::nullopt, ""},
      {"", false, std::nullopt, ""},
      {"  y  ", false, std::nullopt, ""},
      {"\"y\"", false, std::nullopt, ""},
      {"y,", true, std::nullopt, ""},
      // Trailing blanks are dropped from the item, not from the screen.
      {"y" + std::string(140, ' '), false, std::nullopt, ""},
  };
  return answers;
}

}  // namespace morvel::soak
