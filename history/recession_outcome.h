#pragma once

// What followed a week: whether a month of recession came within the year
// after its Friday (Friday + 1 to Friday + 365). Known when a recession month
// falls in that year, or when the chronology knows every month of it.

#include <optional>

#include "history/dates.h"
#include "history/recession_chronology.h"

namespace morvel::history {

inline constexpr int kOutcomeDays = 365;

// True or false, or nothing while the year after `friday` is not known.
std::optional<bool> RecessionAhead(const Chronology& chronology, Day friday);

}  // namespace morvel::history
