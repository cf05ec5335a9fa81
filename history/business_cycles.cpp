/*
 * Keeps a constant table of peak and trough months, oldest first, and hands it out either as a
 * view of the rows or as a chronology that joins the same rows to the stretch of months they are
 * known for.
 */
#include "history/business_cycles.h"

namespace morvel::history {
namespace {

// Peak, trough; one cycle a row.
// clang-format off
constexpr BusinessCycle kCycles[] = {
    {MonthNumber(1948, 11), MonthNumber(1949, 10)},
    {MonthNumber(1953, 7), MonthNumber(1954, 5)},
    {MonthNumber(1957, 8), MonthNumber(1958, 4)},
    {MonthNumber(1960, 4), MonthNumber(1961, 2)},
    {MonthNumber(1969, 12), MonthNumber(1970, 11)},
    {MonthNumber(1973, 11), MonthNumber(1975, 3)},
    {MonthNumber(1980, 1), MonthNumber(1980, 7)},
    {MonthNumber(1981, 7), MonthNumber(1982, 11)},
    {MonthNumber(1990, 7), MonthNumber(1991, 3)},
    {MonthNumber(2001, 3), MonthNumber(2001, 11)},
    {MonthNumber(2007, 12), MonthNumber(2009, 6)},
    {MonthNumber(2020, 2), MonthNumber(2020, 4)},
};
// clang-format on

}  // namespace

// The view points into static storage, so it stays valid for the whole run.
std::span<const BusinessCycle> BusinessCycles() { return kCycles; }

Chronology BuiltInChronology() {
  return ChronologyOfCycles(kCycles, kBusinessCyclesKnownFrom, kBusinessCyclesKnownThrough);
}

}  // namespace morvel::history
