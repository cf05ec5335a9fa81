#pragma once

// The two models evaluated on each week's averages exactly as the
// calculator evaluates them on typed rates: each average written with its
// four decimals, that text converted and stored as the calculator converts
// and stores a typed entry, the spread formed and stored as it forms it, and
// the probabilities rounded as its fixed field rounds them. Typing a row's
// averages into the calculator gives the row's two figures.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "history/weekly_averages.h"

namespace morvel::history {

struct ModelRow {
  WeekAverages week;
  float modelA = 0.0f;  // percent, as the calculator holds them
  float modelB = 0.0f;
};

// An average as written: "4.5500", "-0.2500", "0.0000".
std::string AverageText(std::int32_t tenThousandths);
void AppendAverageText(std::string& out, std::int32_t tenThousandths);

ModelRow EvaluateModels(const WeekAverages& week);

// A probability as the report's fixed field shows it, without the blanks
// that pad it: "49.36", "0.00", "100.00".
std::string ProbabilityText(float percent);

// The CSV: its header line and one line per week; with the outcome, a last
// column that says whether a recession came within the year after the
// week's Friday: 1, 0, or empty while that is not known.
inline constexpr char kCsvHeader[] = "date,bill,bond,funds,model_a,model_b\n";
inline constexpr char kCsvHeaderWithOutcome[] =
    "date,bill,bond,funds,model_a,model_b,recession_ahead\n";
void AppendCsvRow(std::string& out, const ModelRow& row);
void AppendCsvRow(std::string& out, const ModelRow& row, std::optional<bool> recessionAhead);

}  // namespace morvel::history
