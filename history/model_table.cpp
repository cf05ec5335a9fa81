/*
 * Turns a week's averages into two model probabilities and writes rows as CSV text. EvaluateModels
 * takes each average through its decimal text to a stored float, using the same formatter that
 * fills the CSV columns. Both row writers share one field routine, so their common columns cannot
 * drift apart.
 */
#include "history/model_table.h"

#include "models/recession_models.h"
#include "numbers/number_conversion.h"
#include "numbers/number_forms.h"

namespace morvel::history {

void AppendAverageText(std::string& out, std::int32_t tenThousandths) {
  std::int64_t magnitude = tenThousandths;
  // The sign is written apart because the whole part of -2500 is 0 and would lose it. The 64-bit
  // copy lets even the smallest 32-bit value be negated.
  if (magnitude < 0) {
    out += '-';
    magnitude = -magnitude;
  }
  out += std::to_string(magnitude / kAverageScale);
  out += '.';
  char decimals[4];
  std::int64_t fraction = magnitude % kAverageScale;
  // Filled from the last digit back, which keeps leading zeros: a fraction of 500 becomes "0500".
  for (int i = 3; i >= 0; --i) {
    decimals[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  out.append(decimals, 4);
}

std::string AverageText(std::int32_t tenThousandths) {
  std::string out;
  AppendAverageText(out, tenThousandths);
  return out;
}

ModelRow EvaluateModels(const WeekAverages& week) {
  ModelRow row;
  row.week = week;
  std::array<float, kRates> rates{};
  for (int rate = 0; rate < kRates; ++rate) {
    const auto at = static_cast<std::size_t>(rate);
    rates[at] = numbers::StoreEntry(numbers::ConvertToNumber(AverageText(week.averages[at])));
  }
  const float spread = models::YieldSpread(rates[kBond], rates[kBill]);
  row.modelB = models::ModelB(spread, rates[kFunds]);
  row.modelA = models::ModelA(spread);
  return row;
}

std::string ProbabilityText(float percent) {
  const std::string field = numbers::FixedField(percent);
  return field.substr(field.find_first_not_of(' '));
}

namespace {

void AppendCsvFields(std::string& out, const ModelRow& row) {
  AppendIsoDate(out, row.week.friday);
  for (const std::int32_t average : row.week.averages) {
    out += ',';
    AppendAverageText(out, average);
  }
  out += ',';
  out += ProbabilityText(row.modelA);
  out += ',';
  out += ProbabilityText(row.modelB);
}

}  // namespace

void AppendCsvRow(std::string& out, const ModelRow& row) {
  AppendCsvFields(out, row);
  out += '\n';
}

void AppendCsvRow(std::string& out, const ModelRow& row, std::optional<bool> recessionAhead) {
  AppendCsvFields(out, row);
  out += ',';
  // An unknown outcome leaves the field empty, but its comma is already written, so the column
  // count holds.
  if (recessionAhead) out += *recessionAhead ? '1' : '0';
  out += '\n';
}

}  // namespace morvel::history
