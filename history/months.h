#pragma once

// Calendar months as numbers that count on across years, for the recession
// chronology and the monthly series: month 0 is January of year 0.

#include <cstdint>
#include <string>

#include "history/dates.h"

namespace morvel::history {

using Month = std::int32_t;

constexpr Month MonthNumber(int year, int month) { return year * 12 + (month - 1); }
Month MonthOf(Day day);

Day FirstDayOf(Month month);
Day LastDayOf(Month month);

// "YYYY-MM", appended to `out`.
void AppendMonthText(std::string& out, Month month);
std::string MonthText(Month month);

}  // namespace morvel::history
