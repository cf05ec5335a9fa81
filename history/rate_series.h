#pragma once

// One rate series as the usual public download gives it: a header line, then
// "date,value" lines with an ISO date and a value in percent, dates rising;
// "." or an empty value is a day without an observation. Read in one pass and
// kept only as weekly totals, which is all the 13-week averages need: a file
// of millions of daily lines needs a seventh of the memory its lines would.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/csv_fields.h"
#include "history/dates.h"

namespace morvel::history {

// Values are kept exactly, in billionths of a percent; digits beyond the
// ninth decimal are rounded half away from zero.
inline constexpr std::int64_t kValueScale = 1'000'000'000;
// A rate in percent lies strictly between these: anything else is no rate
// (an index level, a price), and would overflow the models.
inline constexpr std::int64_t kLargestRate = 1000;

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

  // The size of the whole file, where it is known: the weeks are then kept
  // in room made for them at once rather than copied as they grow.
  void Expect(std::size_t bytes);
  void Feed(std::string_view bytes);
  // The series once every byte is fed; InputError when it has no value.
  RateSeries Finish();

 private:
  void Lines(std::string_view bytes);
  std::size_t UsualLine(const char* at, const char* end);
  void Line(std::string_view line);
  void DataLine(std::string_view line);
  void Dated(Day day);
  [[noreturn]] void OutOfOrder(Day day) const;
  void Observed(Day day, std::int64_t scaled);
  void NextWeek(Day day);
  [[noreturn]] void TooLong(std::string_view line) const;
  [[noreturn]] void Fail(const std::string& message) const;

  RateSeries series_;
  std::string pending_;        // a line not yet ended by its line feed
  bool startSeen_ = false;     // whether the file begins with a byte-order mark is known
  bool headerPassed_ = false;  // the first line with anything on it is behind
  // The last date read; before the first, below any date.
  Day previous_ = std::numeric_limits<Day>::min();
  std::size_t previousLine_ = 0;
  // The month of the last date read, "YYYY-MM-" as its eight bytes, for
  // the usual line: days of one month follow each other.
  std::uint64_t monthText_ = 0;
  Day monthStart_ = 0;  // the day before its first
  int monthDays_ = 0;
  // The week of the last observation, kept here until the next week
  // begins: most lines add to it.
  WeekTotal week_{std::numeric_limits<Week>::min() / 7, 0, 0, 0};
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
// The same, given up between two reads once `stop` is set: nothing then.
std::optional<RateSeries> ReadSeriesFile(const std::string& path, const std::atomic<bool>& stop);

}  // namespace morvel::history
