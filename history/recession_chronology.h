#pragma once

// Which months were months of recession, as far as a chronology is known:
// the built-in business-cycle table or a monthly 0/1 series the user gives.
// A month outside the known stretch is neither: the outcome of a week whose
// year ahead reaches past it is unknown.

#include <span>
#include <vector>

#include "history/months.h"

namespace morvel::history {

class Chronology {
 public:
  // Known from `first`, one flag a month for as many months as `recession`
  // holds (at least one).
  Chronology(Month first, std::vector<bool> recession);

  Month first() const { return first_; }
  Month last() const { return first_ + static_cast<Month>(recession_.size()) - 1; }
  bool Knows(Month month) const { return month >= first() && month <= last(); }
  // False for a month it does not know.
  bool InRecession(Month month) const;

 private:
  Month first_;
  std::vector<bool> recession_;
};

// A business cycle as the dating of peaks and troughs gives it: the months
// after the peak, up to and including the trough, are the recession.
struct BusinessCycle {
  Month peak;
  Month trough;
};

// The chronology of `cycles` (in order, within the stretch), known from
// `first` through `last`.
Chronology ChronologyOfCycles(std::span<const BusinessCycle> cycles, Month first, Month last);

// The peaks the chronology shows: each month it knows to be no recession
// that is followed by a month of recession.
std::vector<Month> Peaks(const Chronology& chronology);

}  // namespace morvel::history
