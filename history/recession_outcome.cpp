/*
 * Goes through each month the year touches, even in part; one recession month settles it as true
 * though others are unknown, while false needs all known.
 */
#include "history/recession_outcome.h"

namespace morvel::history {

std::optional<bool> RecessionAhead(const Chronology& chronology, Day friday) {
  const Month first = MonthOf(friday + 1);
  const Month last = MonthOf(friday + kOutcomeDays);
  bool known = true;
  for (Month month = first; month <= last; ++month) {
    if (chronology.InRecession(month)) return true;
    known = known && chronology.Knows(month);
  }
  if (known) return false;
  return std::nullopt;
}

}  // namespace morvel::history
