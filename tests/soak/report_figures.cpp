#include "report_figures.h"

#include "screen_reading.h"

namespace morvel::soak {

ReportFigures ReportFor(float billYield, float bondYield, float fundsRate) {
  // The rates as the calculator stored them, 32-bit floats, taken exactly.
  const double bill = billYield;
  const double bond = bondYield;
  const double funds = fundsRate;
  return {testing::FieldsFor(testing::ModelAPercent(bill, bond)),
          testing::FieldsFor(testing::ModelBPercent(bill, bond, funds))};
}

std::string FigureToRead(const testing::ReportFields& fields) {
  if (fields.other.empty()) return fields.nearest;
  return std::string(fields.nearest.size(), kAnyFigureCharacter);
}

}  // namespace morvel::soak
