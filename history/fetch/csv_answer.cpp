/*
 * Decides whether a CSV download may be kept, giving back either the body unchanged or the first
 * problem found. The checks go from the transfer and its status through the content type and the
 * header to a full reading by the series reader. Their order matters: the look at the last byte
 * needs a body already known not to be empty.
 */
#include "history/fetch/csv_answer.h"

#include <algorithm>
#include <cctype>

namespace morvel::history {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && SameIgnoringCase(text.substr(0, start.size()), start);
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The '\r' goes too, so that a header ended by CRLF still names "DTB3" and not "DTB3\r".
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Why the first line is not the header naming `series`; empty when it is.
std::string HeaderProblem(std::string_view body, std::string_view series) {
  // Only this local view loses the mark; the copy that is kept still has it.
  if (body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
  const std::string_view line = Trimmed(body.substr(0, body.find('\n')));
  const std::size_t comma = line.find(',');
  const std::string_view named =
      comma == std::string_view::npos ? std::string_view() : Trimmed(line.substr(comma + 1));
  // The leading digit tells a data line such as "2024-06-24,5.23" from a header, and a second
  // comma, as in "DATE,DTB3,X", is refused because one series is expected.
  const bool header = comma != std::string_view::npos && !line.empty() &&
                      !std::isdigit(static_cast<unsigned char>(line.front())) &&
                      named.find(',') == std::string_view::npos;
  if (!header) {
    return "not the CSV of " + std::string(series) + ": its first line is \"" +
           Printable(line, 60) + "\"";
  }
  if (!SameIgnoringCase(named, series)) {
    return "the header names " + Printable(named, 60) + ", not " + std::string(series);
  }
  return {};
}

}  // namespace

CheckedSeries CheckCsvAnswer(const Answer& answer, std::string_view series) {
  if (std::string problem = TransferProblem(answer); !problem.empty()) return {{}, problem};
  if (StartsWithIgnoringCase(Trimmed(answer.contentType), "text/html")) {
    return {{}, "an HTML page, not the CSV of " + std::string(series)};
  }
  if (answer.body.empty()) return {{}, "an empty answer"};
  if (std::string problem = HeaderProblem(answer.body, series); !problem.empty()) {
    return {{}, problem};
  }
  if (answer.body.back() != '\n')
    return {{}, "the last line is not ended: the answer was cut short"};
  const std::string problem = SeriesTextProblem(
      answer.body, [](std::size_t line) { return "line " + std::to_string(line); });
  if (!problem.empty()) return {{}, problem};
  return {answer.body, {}};
}

}  // namespace morvel::history
