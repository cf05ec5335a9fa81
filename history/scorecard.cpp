/*
 * Builds the printed score text for both models from the table's rows. Scorecard turns each row
 * into one ScoredWeek a model, with the outcome from RecessionAhead, then passes these to
 * ScoreWeeks and PeakLeads and their results to AppendScoreBlock. FigureOf starts from the printed
 * text and Decimal divides only at the end, so the scores rest on whole numbers.
 */
#include "history/scorecard.h"

#include <vector>

#include "history/rate_series.h"
#include "history/recession_outcome.h"

namespace morvel::history {
namespace {

// `ratio` rounded half up to `decimals` decimals, as a percentage when
// `percent`. The largest product, the Brier score's, grows by 2 * 10^12 a
// week: 64 bits hold it for four million weeks, far more than the years
// 0000 to 9999 have.
std::string Decimal(Ratio ratio, int decimals, bool percent) {
  if (ratio.denominator == 0) return "n/a";
  std::int64_t scale = 1;
  for (int i = 0; i < decimals + (percent ? 2 : 0); ++i) scale *= 10;
  // Adding the denominator, half of the divisor, rounds a tie up for ratios that are not negative:
  // 1/16 as a percentage with one decimal has scale 1000, and (2000 + 16) / 32 gives 63, written
  // 6.3 %.
  const std::int64_t rounded =
      (2 * ratio.numerator * scale + ratio.denominator) / (2 * ratio.denominator);
  std::string digits = std::to_string(rounded);
  if (digits.size() <= static_cast<std::size_t>(decimals)) {
    // Leaves a digit before the point: 523 with 4 decimals becomes 00523, then 0.0523.
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  return percent ? digits + " %" : digits;
}

// "2,905".
std::string Grouped(std::size_t count) {
  std::string digits = std::to_string(count);
  // Goes from the right, so a comma put in never shifts the places still to come: 1234567 becomes
  // 1234,567, then 1,234,567.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// A figure in hundredths as printed: "97.12".
std::string FigureText(int figure) { return Decimal({figure, 100}, 2, false); }

// The figure a row prints for a model, in hundredths.
int FigureOf(float percent) {
  int hundredths = 0;
  // Takes the digits of the printed text and passes over the rest, so 49.36 gives 4936 and the
  // score sees the figure as rounded for print.
  for (const char c : ProbabilityText(percent)) {
    if (c >= '0' && c <= '9') hundredths = hundredths * 10 + (c - '0');
  }
  return hundredths;
}

}  // namespace

std::string ThresholdText(Threshold threshold) {
  std::string fraction = std::to_string(threshold.billionths % kValueScale);
  // As a number the remainder has lost its leading zeros: 52.05 leaves 50000000, padded to
  // 050000000 and then cut to 05.
  fraction.insert(0, 9 - fraction.size(), '0');
  // For a whole threshold there are only zeros: npos + 1 wraps to 0 and the entire fraction is
  // erased, so 50 shows no point.
  fraction.erase(fraction.find_last_not_of('0') + 1);
  const std::string whole = std::to_string(threshold.billionths / kValueScale);
  return fraction.empty() ? whole : whole + "." + fraction;
}

void AppendScoreBlock(std::string& out, std::string_view model, Threshold threshold, Day first,
                      Day last, const ModelScore& score, std::span<const PeakLead> leads) {
  const std::string above = "above " + ThresholdText(threshold) + " %";
  out += "Model ";
  out += model;
  out += ", " + above + " (weeks " + IsoDate(first) + " to " + IsoDate(last) + ", " +
         Grouped(score.weeksKnown) + " with a known outcome):\n";
  out += "  Brier score " + Decimal(score.brier, 4, false) + ", ROC AUC " +
         Decimal(score.rocAuc, 3, false) + ", hit rate " + Decimal(score.hitRate, 1, true) +
         ", false alarms " + Decimal(score.falseAlarms, 1, true) + "\n";
  for (const PeakLead& lead : leads) {
    out += "  " + MonthText(lead.peak) + " peak: ";
    if (lead.firstAbove) {
      out += above + " from " + IsoDate(*lead.firstAbove) + ", " + std::to_string(lead.weeksAhead) +
             (lead.weeksAhead == 1 ? " week" : " weeks") + " ahead; ";
    } else {
      out += "missed; ";
    }
    out += "highest " + FigureText(lead.highest) + " %\n";
  }
}

std::string Scorecard(std::span<const ModelRow> rows, const Chronology& chronology,
                      Threshold threshold) {
  std::vector<ScoredWeek> a;
  std::vector<ScoredWeek> b;
  a.reserve(rows.size());
  b.reserve(rows.size());
  for (const ModelRow& row : rows) {
    const Day friday = row.week.friday;
    const std::optional<bool> ahead = RecessionAhead(chronology, friday);
    a.push_back({friday, FigureOf(row.modelA), ahead});
    b.push_back({friday, FigureOf(row.modelB), ahead});
  }
  const std::vector<Month> peaks = Peaks(chronology);
  // The header's dates cover every row, also those with no known outcome; front and back need at
  // least one row, in order of week.
  const Day first = rows.front().week.friday;
  const Day last = rows.back().week.friday;
  std::string out;
  AppendScoreBlock(out, "A", threshold, first, last, ScoreWeeks(a, threshold),
                   PeakLeads(a, peaks, threshold));
  out += "\n";
  AppendScoreBlock(out, "B", threshold, first, last, ScoreWeeks(b, threshold),
                   PeakLeads(b, peaks, threshold));
  return out;
}

}  // namespace morvel::history
