#pragma once

// The bench's report: one row per figure, with its target and whether the
// target was met.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/key_cost.h"

namespace morvel::bench {

enum class Verdict { Pass, Fail, Info, NoFigure };

struct TableRow {
  std::string scenario;
  std::string figure;
  std::string measured;
  std::string writes;    // write calls, where they are counted
  std::string received;  // bytes read from the terminal's master side
  std::string target;
  Verdict verdict = Verdict::Info;
};

// A row for the per-key costs of a run of keys. With a target, the largest
// cost decides; without, the row only informs.
TableRow KeyCostRow(std::string scenario, std::string figure, const CostSummary& summary,
                    std::optional<std::uint64_t> maxBytes);

std::string VerdictName(Verdict verdict);
// A plain-text table, columns padded to their widest cell.
std::string FormatTable(const std::vector<TableRow>& rows);

}  // namespace morvel::bench
