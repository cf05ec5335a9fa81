/*
 * For each peak, fixes a window of Fridays, finds its start in the sorted weeks by binary search,
 * then scans it once for the highest figure and the first one over the threshold. Peaks without
 * full coverage yield no entry, so results may be fewer than peaks.
 */
#include "history/peak_leads.h"

#include <algorithm>

namespace morvel::history {

std::vector<PeakLead> PeakLeads(std::span<const ScoredWeek> weeks, std::span<const Month> peaks,
                                Threshold threshold) {
  std::vector<PeakLead> leads;
  if (weeks.empty()) return leads;
  for (const Month peak : peaks) {
    const Day start = FirstDayOf(peak);
    // The 104 Fridays in the 728 days before the peak month.
    const Day firstFriday = FridayOf(WeekOf(start - kLeadDays));
    // 728 / 7 - 1 = 103 weeks after the first Friday, counting both ends as 104.
    const Day lastFriday = firstFriday + (kLeadDays / 7 - 1) * 7;
    if (firstFriday < weeks.front().friday || lastFriday > weeks.back().friday) continue;
    PeakLead lead;
    lead.peak = peak;
    const auto from =
        std::lower_bound(weeks.begin(), weeks.end(), firstFriday,
                         [](const ScoredWeek& week, Day friday) { return week.friday < friday; });
    for (auto week = from; week != weeks.end() && week->friday <= lastFriday; ++week) {
      // Starts from 0, so it never falls below that.
      lead.highest = std::max(lead.highest, week->figure);
      if (!lead.firstAbove && threshold.ExceededBy(week->figure)) {
        lead.firstAbove = week->friday;
        lead.weeksAhead = (start - week->friday) / 7;
      }
    }
    leads.push_back(lead);
  }
  return leads;
}

}  // namespace morvel::history
