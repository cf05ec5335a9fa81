/*
 * Puts what is wrong with an answer into words, an empty string meaning no problem.
 * TransferProblem judges the transfer and its status, SeriesTextProblem runs the text through the
 * series reader, and Printable makes text from outside fit for a message.
 */
#include "history/fetch/answer.h"

#include "history/input_error.h"
#include "history/rate_series.h"

namespace morvel::history {

std::string TransferProblem(const Answer& answer) {
  if (!answer.failure.empty()) return answer.failure;
  if (answer.status >= 300 && answer.status < 400) {
    return "HTTP " + std::to_string(answer.status) + ", a redirect to " +
           (answer.location.empty() ? "nowhere" : Printable(answer.location)) +
           ", which is not followed";
  }
  if (answer.status != 200) return "HTTP " + std::to_string(answer.status);
  return {};
}

std::string Printable(std::string_view text, std::size_t longest) {
  std::string shown;
  for (std::size_t i = 0; i < text.size() && i < longest; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    shown += byte >= 0x20 && byte < 0x7F ? text[i] : '?';
  }
  // The dots come on top of the limit: 121 bytes show as 120 and "...", while exactly 120 show
  // whole.
  if (text.size() > longest) shown += "...";
  return shown;
}

std::string SeriesTextProblem(std::string_view csv,
                              const std::function<std::string(std::size_t)>& where) {
  // Named by nothing, the reader's errors are their message alone, and the
  // line is told apart.
  SeriesReader reader({});
  try {
    reader.Feed(csv);
    reader.Finish();
  } catch (const InputError& error) {
    return error.line() == 0 ? std::string(error.what())
                             : where(error.line()) + ": " + error.what();
  }
  return {};
}

}  // namespace morvel::history
