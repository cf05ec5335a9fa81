#pragma once

// The built-in recession chronology: the US business cycle's peaks and
// troughs by month since 1948, as the NBER's Business Cycle Dating Committee
// publishes them, known through the month of its last check. The committee
// names a peak or a trough many months after it, so a month after that check
// is taken as unknown rather than as no recession.

#include <span>

#include "history/months.h"
#include "history/recession_chronology.h"

namespace morvel::history {

// The stretch the table is known for. morvel-history.1 states the last month:
// change both together.
inline constexpr Month kBusinessCyclesKnownFrom = MonthNumber(1948, 1);
inline constexpr Month kBusinessCyclesKnownThrough = MonthNumber(2025, 6);

std::span<const BusinessCycle> BusinessCycles();

Chronology BuiltInChronology();

}  // namespace morvel::history
