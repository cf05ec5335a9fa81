/*
 * Boils the costs of a run of keys down to maxima, totals and a median, and supplies a median for
 * doubles, printable terminal output and the arithmetic of a line that wraps over screen rows. The
 * functions share no state; AtRowEdge builds on RowOf and ColumnOf to tell keys at a row boundary
 * from the rest.
 */
#include "bench/key_cost.h"

#include <algorithm>

namespace morvel::bench {

CostSummary Summarize(const std::vector<KeyCost>& costs) {
  CostSummary summary;
  summary.count = costs.size();
  if (costs.empty()) return summary;
  std::vector<std::uint64_t> bytes;
  for (const KeyCost& cost : costs) {
    if (!cost.settled) ++summary.unsettled;
    bytes.push_back(cost.bytes);
    // Must come before maxBytes is raised below, or no key would exceed it. The strict comparison
    // keeps the first of equal costs.
    if (cost.bytes > summary.maxBytes || summary.costliestSeen.empty()) {
      summary.costliestSeen = cost.seen;
    }
    summary.maxBytes = std::max(summary.maxBytes, cost.bytes);
    summary.maxWrites = std::max(summary.maxWrites, cost.writes);
    summary.maxReceived = std::max(summary.maxReceived, cost.received);
    summary.totalBytes += cost.bytes;
    summary.totalWrites += cost.writes;
    summary.totalReceived += cost.received;
  }
  std::sort(bytes.begin(), bytes.end());
  // For 3, 5, 8 and 9 this is index 2, so 8, where Median would give 6.5.
  summary.medianBytes = bytes[bytes.size() / 2];
  return summary;
}

std::optional<double> Median(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

std::string Readable(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    // Plain char may be signed; without the cast a UTF-8 byte could be negative and be escaped as
    // a control character.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\x1b':
        out += "\\e";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\b':
        out += "\\b";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          constexpr char kHex[] = "0123456789ABCDEF";
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out;
}

int LineGeometry::RowOf(std::size_t position) const {
  // Starting at column 49 of 80, position 30 gives 79 / 80, row 0, and position 31 gives row 1.
  // `columns` must not be zero.
  return static_cast<int>((static_cast<std::size_t>(startColumn) + position) /
                          static_cast<std::size_t>(columns));
}

int LineGeometry::ColumnOf(std::size_t position) const {
  return static_cast<int>((static_cast<std::size_t>(startColumn) + position) %
                          static_cast<std::size_t>(columns));
}

bool LineGeometry::AtRowEdge(std::size_t before, std::size_t after,
                             std::optional<std::size_t> cell) const {
  if (RowOf(before) != RowOf(after)) return true;
  if (!cell) return false;
  const int column = ColumnOf(*cell);
  // Column 0 of row 0 is no edge: the line has no row before it.
  return column == columns - 1 || (column == 0 && RowOf(*cell) > 0);
}

}  // namespace morvel::bench
