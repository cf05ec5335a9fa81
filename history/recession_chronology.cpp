/*
 * Turns business cycles into one flag a month and reads peaks back from those flags, with
 * InRecession checking the known stretch before it indexes them.
 */
#include "history/recession_chronology.h"

#include <stdexcept>

namespace morvel::history {

Chronology::Chronology(Month first, std::vector<bool> recession)
    : first_(first), recession_(std::move(recession)) {
  if (recession_.empty()) throw std::invalid_argument("a chronology knows one month at least");
}

bool Chronology::InRecession(Month month) const {
  return Knows(month) && recession_[static_cast<std::size_t>(month - first_)];
}

Chronology ChronologyOfCycles(std::span<const BusinessCycle> cycles, Month first, Month last) {
  std::vector<bool> recession(static_cast<std::size_t>(last - first + 1), false);
  for (const BusinessCycle& cycle : cycles) {
    // The peak month itself stays false: a peak in 1969-12 with a trough in 1970-11 marks 1970-01
    // to 1970-11.
    for (Month month = cycle.peak + 1; month <= cycle.trough; ++month) {
      if (month >= first && month <= last)
        recession[static_cast<std::size_t>(month - first)] = true;
    }
  }
  return Chronology(first, std::move(recession));
}

std::vector<Month> Peaks(const Chronology& chronology) {
  std::vector<Month> peaks;
  // Stops short of the last month, whose successor is unknown; a recession already under way in
  // the first month yields no peak.
  for (Month month = chronology.first(); month < chronology.last(); ++month) {
    if (!chronology.InRecession(month) && chronology.InRecession(month + 1)) peaks.push_back(month);
  }
  return peaks;
}

}  // namespace morvel::history
