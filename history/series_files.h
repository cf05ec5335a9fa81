#pragma once

// The three series of a run read at the same time, each regular file by a
// thread of its own: reading them is the part of a run whose cost grows
// with its input. What the user is told is what reading them one after the
// other, in order, would tell: the series, or the fault of the first file
// that has one, and no later file is waited for then. A pipe or another
// file that is not a regular one may wait for its writer for ever, so it is
// read in its turn, as before.

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "history/rate_series.h"

namespace morvel::history {

// Each file of `paths` into the series of the same place; InputError as
// ReadSeriesFile throws it, for the first file with a fault.
void ReadSeriesFiles(std::span<const std::string> paths, std::span<RateSeries> series);

template <std::size_t N>
std::array<RateSeries, N> ReadSeriesFiles(const std::array<std::string, N>& paths) {
  std::array<RateSeries, N> series;
  ReadSeriesFiles(paths, series);
  return series;
}

}  // namespace morvel::history
