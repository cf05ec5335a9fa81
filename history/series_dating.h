#pragma once

// Steps between reading a series and averaging it.
//
// A monthly average is dated on its month's first day in the usual
// downloads, but it is known only once the month is over: counted on its
// date, it would reach a week that could not yet have had it. A series whose
// observations all fall on a month's first day is counted at each month's
// last day instead; every other series (daily, weekly, monthly dated at the
// month's end) is counted on its dates.
//
// The 13-week average as a weekly chart draws it takes each week's close,
// its last observation, once: the series is then one observation a week.

#include "history/rate_series.h"

namespace morvel::history {

// `series` counted at each month's last day when it is dated on months'
// first days; otherwise as it is.
RateSeries CountedWhenKnown(RateSeries series);

// Each week's total replaced by its close alone.
RateSeries WeeklyCloses(RateSeries series);

}  // namespace morvel::history
