/*
 * Converts between days, running month numbers and month text, relying on the date helpers for
 * calendar rules.
 */
#include "history/months.h"

namespace morvel::history {
namespace {

YearMonth YearMonthFor(Month month) {
  // Division truncates toward zero, so negative months are shifted to round down: -1 gives year
  // -1, month 12.
  const Month year = month >= 0 ? month / 12 : (month - 11) / 12;
  return {static_cast<int>(year), static_cast<int>(month - year * 12) + 1};
}

}  // namespace

Month MonthOf(Day day) {
  const YearMonth date = YearMonthOf(day);
  return MonthNumber(date.year, date.month);
}

Day FirstDayOf(Month month) { return FirstDayOf(YearMonthFor(month)); }

Day LastDayOf(Month month) { return FirstDayOf(month + 1) - 1; }

void AppendMonthText(std::string& out, Month month) {
  // The first day's text, without its day.
  std::string day;
  AppendIsoDate(day, FirstDayOf(month));
  // Drops the last three characters, the hyphen and two-digit day.
  out.append(day, 0, day.size() - 3);
}

std::string MonthText(Month month) {
  std::string out;
  AppendMonthText(out, month);
  return out;
}

}  // namespace morvel::history
