#include "history/series_dating.h"

#include "history/months.h"

namespace morvel::history {
namespace {

bool OnMonthsFirstDay(Day day) { return FirstDayOf(MonthOf(day)) == day; }

// The month whose first day falls in `week`, when one does: a week of seven
// days holds at most one.
std::optional<Month> MonthStartingIn(Week week) {
  const Day friday = FridayOf(week);
  const Month month = MonthOf(friday);
  if (FirstDayOf(month) > friday - 7) return month;
  return std::nullopt;
}

}  // namespace

bool DatedOnMonthsFirstDays(const RateSeries& series) {
  if (!OnMonthsFirstDay(series.first) || !OnMonthsFirstDay(series.last)) return false;
  for (const WeekTotal& week : series.weeks) {
    if (week.count != 1 || !MonthStartingIn(week.week)) return false;
  }
  return true;
}

RateSeries CountedWhenKnown(RateSeries series) {
  if (!DatedOnMonthsFirstDays(series)) return series;
  for (WeekTotal& week : series.weeks) week.week = WeekOf(LastDayOf(*MonthStartingIn(week.week)));
  series.first = LastDayOf(MonthOf(series.first));
  series.last = LastDayOf(MonthOf(series.last));
  return series;
}

RateSeries WeeklyCloses(RateSeries series) {
  for (WeekTotal& week : series.weeks) {
    week.count = 1;
    week.sum = week.close;
  }
  return series;
}

}  // namespace morvel::history
