#include "models/extended_power.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morvel::models {
namespace {

struct PowerCase {
  long double base;
  long double exponent;
  long double expected;
  long double relativeError;
};

// Exact powers of two stay exact (the fraction is zero, fscale is exact); the
// others must agree with the library to a few extended-precision units, which
// catches swapped operands or a wrong split of the exponent. The product
// exponent * log2(base) keeps 64 significant bits, so the fraction that f2xm1
// sees loses as many bits as the integer part takes: near 2^1024 the result is
// good to about 2^-54, not 2^-64.
TEST(ExtendedPowerTest, MatchesKnownPowers) {
  const PowerCase table[] = {
      {2.0L, 10.0L, 1024.0L, 0.0L},
      {1.0L, 16.0L, 1.0L, 0.0L},
      {4.0L, 0.5L, 2.0L, 0.0L},
      {3.0L, 0.5L, std::sqrt(3.0L), 1e-18L},
      {1.5L, 16.0L, 656.8408355712890625L, 1e-18L},
      {10.0L, 16.0L, 1e16L, 1e-17L},
      {1.8446748562254238e19L, 16.0L, std::pow(1.8446748562254238e19L, 16.0L), 1e-16L},
  };
  for (const auto& c : table) {
    const long double got = ExtendedPower(c.base, c.exponent);
    EXPECT_LE(std::fabs(got - c.expected), c.expected * c.relativeError)
        << c.base << " ** " << c.exponent << " gave " << got;
  }
}

TEST(ExtendedPowerTest, InfiniteBaseGivesInfinity) {
  const long double inf = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(ExtendedPower(inf, 16.0L), inf);
}

}  // namespace
}  // namespace morvel::models
