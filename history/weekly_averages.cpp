/*
 * Computes the three moving averages week by week. WeeklyAverages finds the stretch that all
 * series share, then moves one MovingWindow a series through it in step; each window keeps a
 * running sum and count, which RoundedMean turns into a stored average. The windows only move
 * forward, so the weeks of a series must be in rising order. WeeksWithin can trim the result
 * afterwards.
 */
#include "history/weekly_averages.h"

#include <algorithm>
#include <string>

#include "history/input_error.h"
#include "messages/visible_text.h"

namespace morvel::history {
namespace {

constexpr std::int64_t kScaleRatio = kValueScale / kAverageScale;

// The totals of one series over a window of 13 weeks that moves on a week at
// a time: what enters is added, what leaves is taken off.
class MovingWindow {
 public:
  // Keeps a reference, so the series must outlive the window.
  explicit MovingWindow(const std::vector<WeekTotal>& weeks) : weeks_(weeks) {}

  // Moves the window to end with `week`; weeks only ever rise.
  void EndWith(Week week) {
    while (next_ < weeks_.size() && weeks_[next_].week <= week) {
      sum_ += weeks_[next_].sum;
      count_ += weeks_[next_].count;
      ++next_;
    }
    // Runs after the adding, so that weeks passed over in one jump are added and taken off again.
    // For a window ending with week 20, week 7 goes and weeks 8 to 20 stay, which is 13.
    while (oldest_ < next_ && weeks_[oldest_].week <= week - kWeeksAveraged) {
      sum_ -= weeks_[oldest_].sum;
      count_ -= weeks_[oldest_].count;
      ++oldest_;
    }
  }
  std::int64_t sum() const { return sum_; }
  std::int64_t count() const { return count_; }

 private:
  const std::vector<WeekTotal>& weeks_;
  std::size_t next_ = 0;
  std::size_t oldest_ = 0;
  std::int64_t sum_ = 0;
  std::int64_t count_ = 0;
};

std::string Span(const RateSeries& series) {
  return messages::Shortened(series.file) + " from " + IsoDate(series.first) + " to " +
         IsoDate(series.last);
}

}  // namespace

std::int32_t RoundedMean(std::int64_t sum, std::int64_t count) {
  // Whole-number division cuts toward zero, so the sign is set aside and put back: a sum of
  // -300000 over 2 gives (600000 + 200000) / 400000 = 2, returned as -2. A count of 0 would divide
  // by zero; WeeklyAverages tests for it first.
  const std::int64_t magnitude = sum < 0 ? -sum : sum;
  const std::int64_t divisor = count * kScaleRatio;
  const std::int64_t rounded = (2 * magnitude + divisor) / (2 * divisor);
  return static_cast<std::int32_t>(sum < 0 ? -rounded : rounded);
}

std::vector<WeekAverages> WeeklyAverages(const std::array<RateSeries, kRates>& series) {
  Week first = series[0].weeks.front().week + (kWeeksAveraged - 1);
  Week last = series[0].weeks.back().week;
  for (const RateSeries& one : series) {
    // The latest start and the earliest end win: a series beginning in week 100 allows no row
    // before week 112.
    first = std::max(first, one.weeks.front().week + (kWeeksAveraged - 1));
    last = std::min(last, one.weeks.back().week);
  }

  std::vector<WeekAverages> weeks;
  if (first <= last) {
    weeks.reserve(static_cast<std::size_t>(last - first + 1));
    std::array<MovingWindow, kRates> windows{MovingWindow(series[0].weeks),
                                             MovingWindow(series[1].weeks),
                                             MovingWindow(series[2].weeks)};
    for (Week week = first; week <= last; ++week) {
      WeekAverages row;
      row.friday = FridayOf(week);
      bool complete = true;
      for (int rate = 0; rate < kRates; ++rate) {
        MovingWindow& window = windows[static_cast<std::size_t>(rate)];
        window.EndWith(week);
        if (window.count() == 0) {
          complete = false;
        } else {
          row.averages[static_cast<std::size_t>(rate)] = RoundedMean(window.sum(), window.count());
        }
      }
      if (complete) weeks.push_back(row);
    }
  }
  // Reached both when first lies after last and when every week was left out; no single file is at
  // fault, so all three spans are named.
  if (weeks.empty()) {
    throw InputError({}, 0,
                     "fewer than " + std::to_string(kWeeksAveraged) + " weeks in common: " +
                         Span(series[0]) + ", " + Span(series[1]) + ", " + Span(series[2]));
  }
  return weeks;
}

std::vector<WeekAverages> WeeksWithin(std::vector<WeekAverages> weeks, std::optional<Day> from,
                                      std::optional<Day> to) {
  std::erase_if(weeks, [&](const WeekAverages& week) {
    // An end that is not set rejects nothing.
    return (from && week.friday < *from) || (to && week.friday > *to);
  });
  return weeks;
}

}  // namespace morvel::history
