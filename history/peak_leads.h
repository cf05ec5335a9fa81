#pragma once

// How early a model warned of each recession: for a business-cycle peak, the
// first Friday in the 728 days (104 weeks) before the peak month's first day
// whose figure is above the threshold, the lead from it to that day in whole
// weeks, and the highest figure in those weeks. Only the peaks whose 104
// Fridays before them all lie within the weeks scored are taken.

#include <optional>
#include <span>
#include <vector>

#include "history/months.h"
#include "history/score_figures.h"

namespace morvel::history {

inline constexpr int kLeadDays = 728;

struct PeakLead {
  Month peak = 0;
  std::optional<Day> firstAbove;  // nothing: the model missed it
  int weeksAhead = 0;             // from firstAbove to the peak month's first day
  int highest = 0;                // in hundredths of a percent, as figures are
};

// `weeks` in order of their Fridays; `peaks` in order.
std::vector<PeakLead> PeakLeads(std::span<const ScoredWeek> weeks, std::span<const Month> peaks,
                                Threshold threshold);

}  // namespace morvel::history
