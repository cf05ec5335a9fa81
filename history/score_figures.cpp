#include "history/score_figures.h"

#include <algorithm>
#include <vector>

namespace morvel::history {
namespace {

// Hundredths of a percent, and one in those units.
constexpr std::int64_t kBillionthsPerFigureUnit = 10'000'000;
constexpr std::int64_t kCertain = 10'000;

}  // namespace

bool Threshold::ExceededBy(int figure) const {
  return static_cast<std::int64_t>(figure) * kBillionthsPerFigureUnit > billionths;
}

ModelScore ScoreWeeks(std::span<const ScoredWeek> weeks, Threshold threshold) {
  ModelScore score;
  std::vector<int> before;  // the figures of the weeks a recession followed
  std::vector<int> without;
  std::int64_t squares = 0;
  std::int64_t hits = 0;
  std::int64_t alarms = 0;
  for (const ScoredWeek& week : weeks) {
    if (!week.recessionAhead) continue;
    const bool ahead = *week.recessionAhead;
    const std::int64_t error = week.figure - (ahead ? kCertain : 0);
    squares += error * error;
    (ahead ? before : without).push_back(week.figure);
    if (threshold.ExceededBy(week.figure)) ++(ahead ? hits : alarms);
  }
  const auto positives = static_cast<std::int64_t>(before.size());
  const auto negatives = static_cast<std::int64_t>(without.size());
  score.weeksKnown = before.size() + without.size();
  score.brier = {squares, static_cast<std::int64_t>(score.weeksKnown) * kCertain * kCertain};
  score.hitRate = {hits, positives};
  score.falseAlarms = {alarms, negatives};

  // Pairs counted in halves: two for a week before a recession whose figure
  // is higher than that of a week before none, one for a tie.
  std::sort(without.begin(), without.end());
  std::int64_t halves = 0;
  for (const int figure : before) {
    const auto lower = std::lower_bound(without.begin(), without.end(), figure);
    const auto upper = std::upper_bound(lower, without.end(), figure);
    halves += 2 * (lower - without.begin()) + (upper - lower);
  }
  score.rocAuc = {halves, 2 * positives * negatives};
  return score;
}

}  // namespace morvel::history
