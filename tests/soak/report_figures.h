#pragma once

// The report the calculator must write for three rates, worked out here from
// the models and a formatting of the soak's own, so that the figures on the
// screen can be held to what the answers typed give.

#include <string>

namespace morvel::soak {

// "###.##": the exact binary value rounded to two decimals, ties away from
// zero, padded with blanks on the left to six characters.
std::string ReportField(float percent);

struct ReportLines {
  std::string modelA;  // "PROBABILITY OF RECESSION 49.36 %, MODEL A"
  std::string modelB;
};

ReportLines ReportFor(float billYield, float bondYield, float fundsRate);

}  // namespace morvel::soak
