#pragma once

// The 13-week moving averages of the three rates for every week that ends on
// a Friday: the mean of each series' observations in the 91 days ending that
// Friday, rounded to four decimals. Weeks without an observation simply add
// nothing to a mean; a week in which a series has none in all 13 weeks has no
// average and is left out.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "history/dates.h"
#include "history/rate_series.h"

namespace morvel::history {

inline constexpr int kWeeksAveraged = 13;
// Averages are kept in ten-thousandths of a percent: the four decimals they
// are written with.
inline constexpr std::int64_t kAverageScale = 10'000;

// The rates in the calculator's order: bill, bond, funds.
enum Rate { kBill = 0, kBond = 1, kFunds = 2 };
inline constexpr int kRates = 3;

struct WeekAverages {
  Day friday = 0;
  std::array<std::int32_t, kRates> averages{};  // in ten-thousandths of a percent
};

// The mean of `count` values adding up to `sum` (billionths of a percent),
// in ten-thousandths of a percent, rounded half away from zero.
std::int32_t RoundedMean(std::int64_t sum, std::int64_t count);

// Every week from the first that has 13 weeks of every series (the week of a
// series' first observation counting as its first) to the last week in which
// every series still has an observation. Throws InputError when there is no
// such week: the series have fewer than 13 weeks in common.
std::vector<WeekAverages> WeeklyAverages(const std::array<RateSeries, kRates>& series);

// The weeks whose Friday lies within [from, to], either end open.
std::vector<WeekAverages> WeeksWithin(std::vector<WeekAverages> weeks, std::optional<Day> from,
                                      std::optional<Day> to);

}  // namespace morvel::history
