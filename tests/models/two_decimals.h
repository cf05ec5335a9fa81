#pragma once

// A probability as the report shows it: the exact binary value of the 32-bit
// float rounded to two decimals, ties away from zero, with no blank padding.

#include <cmath>
#include <cstdio>
#include <string>

namespace morvel::models::testing {

inline std::string TwoDecimals(float value) {
  // A float times 100 is exact in a long double (24 + 7 significant bits), so
  // roundl sees the true value and rounds a tie such as 5.125 away from zero.
  const long double hundredths = std::roundl(static_cast<long double>(value) * 100.0L);
  const long long whole = static_cast<long long>(hundredths);
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld.%02lld", whole < 0 ? "-" : "", std::llabs(whole) / 100,
                std::llabs(whole) % 100);
  return text;
}

}  // namespace morvel::models::testing
