#pragma once

// How well a model's weekly figures foretold the recessions that came, over
// the weeks whose outcome is known: the Brier score, the area under the ROC
// curve, and the share of weeks above a threshold before a recession (hits)
// and before none (false alarms). Every figure is kept as an exact ratio of
// whole numbers, so that its rounding to the decimals shown is exact too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "history/dates.h"

namespace morvel::history {

// A week as the scorecard takes it: the model's figure as printed, and what
// followed the week.
struct ScoredWeek {
  Day friday = 0;
  int figure = 0;  // in hundredths of a percent: 4936 for 49.36 %
  std::optional<bool> recessionAhead;
};

// The figure above which a model is taken to warn, in percent (0 to 100),
// kept in billionths of a percent as the rates are.
struct Threshold {
  std::int64_t billionths = 50'000'000'000;  // the banner's 50 %
  bool ExceededBy(int figure) const;         // the figure is strictly above it
};

// numerator / denominator; no figure at all when the denominator is 0.
struct Ratio {
  std::int64_t numerator = 0;
  std::int64_t denominator = 0;
};

struct ModelScore {
  std::size_t weeksKnown = 0;
  // The mean of (p - y)^2, with p the figure / 100 and y the outcome, 1 or 0.
  Ratio brier;
  // The chance that a week with y = 1 has a higher figure than one with
  // y = 0, ties counting half.
  Ratio rocAuc;
  // Weeks above the threshold among the weeks with y = 1, and among those
  // with y = 0.
  Ratio hitRate;
  Ratio falseAlarms;
};

ModelScore ScoreWeeks(std::span<const ScoredWeek> weeks, Threshold threshold);

}  // namespace morvel::history
