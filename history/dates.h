#pragma once

// Calendar dates as day numbers, and the weeks that end on a Friday. Day 0 is
// 1970-01-01 (a Thursday); the proleptic Gregorian calendar runs both ways
// from it, so a series from any year from 0000 to 9999 counts alike.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvel::history {

using Day = std::int32_t;
// A week runs from Saturday to Friday and is numbered by its Friday:
// FridayOf(w) = 7 * w + 1.
using Week = std::int32_t;

// "YYYY-MM-DD" with a real month and day; nothing for anything else.
std::optional<Day> ParseIsoDate(std::string_view text);

// The days of a month (1 to 12) of a year.
int DaysInMonth(int year, int month);

// The date as "YYYY-MM-DD", appended to `out`.
void AppendIsoDate(std::string& out, Day day);
std::string IsoDate(Day day);

// The year and the month (1 to 12) of a day.
struct YearMonth {
  int year = 0;
  int month = 0;
};
YearMonth YearMonthOf(Day day);
// The first day of a month.
Day FirstDayOf(YearMonth month);

// The week that `day` falls in, and the Friday that ends a week.
Week WeekOf(Day day);
constexpr Day FridayOf(Week week) { return 7 * week + 1; }

}  // namespace morvel::history
