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
    summary.maxBytes = std::max(summary.maxBytes, cost.bytes);
    summary.maxWrites = std::max(summary.maxWrites, cost.writes);
    summary.maxReceived = std::max(summary.maxReceived, cost.received);
    summary.totalBytes += cost.bytes;
    summary.totalWrites += cost.writes;
    summary.totalReceived += cost.received;
  }
  std::sort(bytes.begin(), bytes.end());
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

int LineGeometry::RowOf(std::size_t position) const {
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
  return column == columns - 1 || (column == 0 && RowOf(*cell) > 0);
}

}  // namespace morvel::bench
