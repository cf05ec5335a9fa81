#pragma once

// One rate series as the usual public download gives it: a header line, then
// "date,value" lines with an ISO date and a value in percent, dates rising;
// "." or an empty value is a day without an observation. Read in one pass and
// kept only as weekly totals, which is all the 13-week averages need: a file
// of millions of daily lines needs a seventh of the memory its lines would.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/dates.h"

namespace morvel::history {

// Values are kept exactly, in billionths of a percent; digits beyond the
// ninth decimal are rounded half away from zero.
inline constexpr std::int64_t kValueScale = 1'000'000'000;
// A rate in percent lies strictly between these: anything else is no rate
// (an index level, a price), and would overflow the models.
inline constexpr std::int64_t kLargestRate = 1000;
// No line of a rate series is this long; a longer one is not such a file.
inline constexpr std::size_t kLongestLine = 4096;

// The observations of one week (Saturday to Friday).
struct WeekTotal {
  Week week = 0;
  std::int32_t count = 0;
  std::int64_t sum = 0;    // in billionths of a percent
  std::int64_t close = 0;  // the week's last observation, likewise
};

struct RateSeries {
  std::string file;              // as the user named it
  std::vector<WeekTotal> weeks;  // the weeks with an observation, in order
  Day first = 0;                 // the first and the last observation
  Day last = 0;
  std::size_t lines = 0;         // every line read, the header too
  std::size_t observations = 0;  // days with a value
  bool monthStartsOnly = true;   // every observation on the 1st of a month
};

// Reads a series from its bytes, fed in pieces as they are read; throws
// InputError, naming the file and the line, at the first fault.
class SeriesReader {
 public:
  explicit SeriesReader(std::string file);

  void Feed(std::string_view bytes);
  // The series once every byte is fed; InputError when it has no value.
  RateSeries Finish();

 private:
  void Line(std::string_view line);
  void DataLine(std::string_view line);
  [[noreturn]] void Fail(const std::string& message) const;

  RateSeries series_;
  std::string pending_;        // a line not yet ended by its line feed
  bool headerPassed_ = false;  // the first line with anything on it is behind
  bool dataSeen_ = false;
  Day previous_ = 0;
  std::size_t previousLine_ = 0;
};

// The value of a field: "." or nothing for no observation, otherwise a
// decimal number ("4.55", "-0.1", "+5", ".25") in billionths of a percent.
// Throws std::invalid_argument (not a number) or std::out_of_range (not
// between -1000 and 1000), with the reason.
struct FieldValue {
  bool present = false;
  std::int64_t scaled = 0;
};
FieldValue ParseValue(std::string_view field);

// The whole file at `path`; InputError when it cannot be read.
RateSeries ReadSeriesFile(const std::string& path);

}  // namespace morvel::history
