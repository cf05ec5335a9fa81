#include "report_figures.h"

#include <cmath>
#include <cstdio>

#include "models/recession_models.h"

namespace morvel::soak {

std::string ReportField(float percent) {
  // Every decimal of the float's exact value (a float has at most 149 after
  // the point), then the rounding done by hand: printf's own rounding takes
  // a tie to the even digit.
  char exact[256];
  std::snprintf(exact, sizeof exact, "%.160f", std::fabs(static_cast<double>(percent)));
  std::string digits(exact);
  const std::size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string cents = digits.substr(point + 1, 2);
  std::string number = whole + cents;
  if (digits[point + 3] >= '5') {
    int i = static_cast<int>(number.size()) - 1;
    for (; i >= 0 && number[static_cast<std::size_t>(i)] == '9'; --i) {
      number[static_cast<std::size_t>(i)] = '0';
    }
    if (i < 0) {
      number.insert(number.begin(), '1');
    } else {
      ++number[static_cast<std::size_t>(i)];
    }
  }
  std::string integer = number.substr(0, number.size() - 2);
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
  std::string field =
      (std::signbit(percent) && number.find_first_not_of('0') != std::string::npos ? "-" : "") +
      integer + "." + number.substr(number.size() - 2);
  if (field.size() < 6) field.insert(0, 6 - field.size(), ' ');
  return field;
}

ReportLines ReportFor(float billYield, float bondYield, float fundsRate) {
  // The spread is rounded to 32 bits once, from the exact difference.
  const float spread =
      static_cast<float>(static_cast<long double>(bondYield) - static_cast<long double>(billYield));
  const float probabilityB = models::ModelB(spread, fundsRate);
  const float probabilityA = models::ModelA(spread);
  return {"PROBABILITY OF RECESSION" + ReportField(probabilityA) + " %, MODEL A",
          "PROBABILITY OF RECESSION" + ReportField(probabilityB) +
              " %, MODEL B, (BETTER THAN MODEL A)"};
}

}  // namespace morvel::soak
