#pragma once

// What one keystroke (or one paste) cost the program, and the figures over a
// run of them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::bench {

struct KeyCost {
  std::uint64_t bytes = 0;           // bytes the program wrote
  std::uint64_t writes = 0;          // write calls it made
  std::uint64_t received = 0;        // bytes read from the terminal's master side
  bool settled = false;              // false: the deadline passed first
  std::string seen;                  // what came out of the terminal for it
  std::uint64_t cpuNanoseconds = 0;  // the program's time on the CPU
};

struct CostSummary {
  std::size_t count = 0;
  std::size_t unsettled = 0;
  std::uint64_t medianBytes = 0;  // the upper median
  std::uint64_t maxBytes = 0;
  std::uint64_t maxWrites = 0;
  std::uint64_t maxReceived = 0;
  std::uint64_t totalBytes = 0;
  std::uint64_t totalWrites = 0;
  std::uint64_t totalReceived = 0;
  std::string costliestSeen;  // what the costliest key drew
};

CostSummary Summarize(const std::vector<KeyCost>& costs);

// The median of the values; the mean of the middle two for an even count.
// Nothing for none.
std::optional<double> Median(std::vector<double> values);

// Terminal output made readable: escape as \e, control characters as \r,
// \n, \b or \xHH, everything else as it is.
std::string Readable(std::string_view bytes);

// Where an answer line stands on the screen: it begins at `startColumn` of
// its first row (0-based) and runs on over the rows below, `columns` wide.
// Positions are indices into the line; the cursor at a position stands on
// the cell of that character.
struct LineGeometry {
  int startColumn = 0;
  int columns = 80;

  int RowOf(std::size_t position) const;
  int ColumnOf(std::size_t position) const;
  // Whether a key that moves the cursor from `before` to `after`, and enters
  // or removes the character at `cell`, works where the line passes from one
  // row to the next: the cursor changes rows, or the character stands in the
  // last column or the first column of a following row.
  bool AtRowEdge(std::size_t before, std::size_t after, std::optional<std::size_t> cell) const;
};

}  // namespace morvel::bench
