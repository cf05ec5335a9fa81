#include "history/series_dating.h"

#include "history/months.h"

namespace morvel::history {
RateSeries CountedWhenKnown(RateSeries series) {
  if (!series.monthStartsOnly) return series;
  // Each week holds one observation, on a month's first day; the Friday
  // that ends the week falls in that month too.
  for (WeekTotal& week : series.weeks) week.week = WeekOf(LastDayOf(MonthOf(FridayOf(week.week))));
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
