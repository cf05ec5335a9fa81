#pragma once

// What a request for a series brought back, and the checks every answer
// goes through before it may replace a kept copy: the transfer ended, the
// status is 200, and the text reads as a rate series from its first line to
// its last.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace morvel::history {

// The largest answer taken: a rate series of a century of days is a few
// MiB, so anything larger is no series.
inline constexpr std::size_t kLargestAnswer = std::size_t{64} << 20;

struct Answer {
  // Why no whole answer came (no connection, a timeout, a body cut short);
  // empty when one did.
  std::string failure;
  long status = 0;
  std::string contentType;
  std::string location;  // where a redirect points
  std::string body;
};

// The series' CSV, as it is to be kept, or why the answer gives none.
struct CheckedSeries {
  std::string csv;
  std::string problem;
};

// Why the transfer or its status gives no series: the failure, a redirect
// (never followed: the key would go with it, and a mirror is named by its
// own address), any status but 200; empty when neither.
std::string TransferProblem(const Answer& answer);

// `text` as a message may show it: every byte that is not printable ASCII
// as '?', cut after `longest` bytes with "...".
std::string Printable(std::string_view text, std::size_t longest = 120);

// Why `csv` does not read as a rate series, as the series reader tells it,
// its line named by `where` (given the line's number); empty when it reads.
std::string SeriesTextProblem(std::string_view csv,
                              const std::function<std::string(std::size_t)>& where);

}  // namespace morvel::history
