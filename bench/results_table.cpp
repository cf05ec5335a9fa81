/*
 * Builds the report's text: KeyCostRow turns the summary of a run into a row with its verdict, and
 * FormatTable lays rows out under a header in two passes, first measuring the columns, then
 * writing. A verdict stays an enum in the row and becomes a word through VerdictName at layout.
 */
#include "bench/results_table.h"

#include <algorithm>
#include <array>
#include <utility>

namespace morvel::bench {

TableRow KeyCostRow(std::string scenario, std::string figure, const CostSummary& summary,
                    std::optional<std::uint64_t> maxBytes) {
  TableRow row;
  row.scenario = std::move(scenario);
  row.figure = std::move(figure);
  // Set before the early return below, so that a run without keys still shows its target.
  if (maxBytes) row.target = "<= " + std::to_string(*maxBytes) + " bytes";
  if (summary.count == 0) {
    row.measured = "no keys";
    row.verdict = Verdict::NoFigure;
    return row;
  }
  row.measured = "max " + std::to_string(summary.maxBytes) + ", median " +
                 std::to_string(summary.medianBytes) + " (n=" + std::to_string(summary.count) + ")";
  row.writes = "max " + std::to_string(summary.maxWrites);
  row.received = "max " + std::to_string(summary.maxReceived);
  // One timed-out key voids the verdict even when the largest cost is within the target, as its
  // figure may be incomplete.
  if (summary.unsettled > 0) {
    row.measured += ", " + std::to_string(summary.unsettled) + " timed out";
    row.verdict = Verdict::NoFigure;
  } else if (maxBytes) {
    row.verdict = summary.maxBytes <= *maxBytes ? Verdict::Pass : Verdict::Fail;
  }
  return row;
}

std::string VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Pass:
      return "pass";
    case Verdict::Fail:
      return "FAIL";
    case Verdict::Info:
      return "-";
    case Verdict::NoFigure:
      return "no figure";
  }
  return "?";
}

std::string FormatTable(const std::vector<TableRow>& rows) {
  constexpr std::size_t kColumns = 7;
  using Cells = std::array<std::string, kColumns>;
  std::vector<Cells> cells;
  // The header is row 0, so it counts towards the widths; its order must match the cells pushed
  // below.
  cells.push_back({"scenario", "figure", "measured (bytes written)", "write calls",
                   "bytes from master", "target", "result"});
  for (const TableRow& row : rows) {
    cells.push_back({row.scenario, row.figure, row.measured, row.writes, row.received, row.target,
                     VerdictName(row.verdict)});
  }
  std::array<std::size_t, kColumns> widths{};
  for (const Cells& line : cells) {
    for (std::size_t i = 0; i < kColumns; ++i) widths[i] = std::max(widths[i], line[i].size());
  }
  std::string out;
  auto rule = [&] {
    for (std::size_t i = 0; i < kColumns; ++i) {
      out += std::string(widths[i], '-');
      // As wide as the " | " between cells, so that the plus signs line up with the bars.
      out += i + 1 < kColumns ? "-+-" : "\n";
    }
  };
  for (std::size_t r = 0; r < cells.size(); ++r) {
    for (std::size_t i = 0; i < kColumns; ++i) {
      const std::string& cell = cells[r][i];
      out += cell;
      // The subtraction cannot wrap, as a width is at least the size of each cell in its column.
      // The last column is left unpadded.
      if (i + 1 < kColumns) out += std::string(widths[i] - cell.size(), ' ') + " | ";
    }
    out += "\n";
    if (r == 0) rule();
  }
  return out;
}

}  // namespace morvel::bench
