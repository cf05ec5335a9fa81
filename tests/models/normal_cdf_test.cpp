#include "models/normal_cdf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "fault/fault.h"
#include "fault/positions.h"
#include "tests/models/two_decimals.h"

namespace morvel::models {
namespace {

using testing::TwoDecimals;

float FromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// The exact normal distribution function, for comparison.
double ExactCdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

struct ValueCase {
  float z;
  double expected;
  double tolerance;
};

TEST(NormalCdfTest, KnownValues) {
  const ValueCase table[] = {
      {0.0f, 0.5, 0.0},  // t = 1, q = 1/2 exactly
      {-0.0f, 0.5, 0.0},
      // to seven places
      {1.0f, 0.8413447, 5e-8},
      {-1.0f, 0.1586553, 5e-8},
      {1.96f, 0.9750020, 5e-8},
      {-3.0f, 0.0013498, 5e-8},
      {5.0f, 0.9999997, 5e-8},
  };
  for (const auto& c : table) {
    EXPECT_NEAR(NormalCdf(c.z), c.expected, c.tolerance) << "z = " << c.z;
  }
}

struct BitsCase {
  std::uint32_t zBits;
  bool isOne;
};

// From 5.4380517 up the upper tail rounds away and the result is exactly 1;
// the float just below still shows the tail.
TEST(NormalCdfTest, ReachesExactlyOneAtItsThreshold) {
  const BitsCase table[] = {
      {0x40AE0484, false},  // the float below 5.4380517
      {0x40AE0485, true},   // 5.4380517
      {0x40AE0486, true},   // the float above
      {0x41200000, true},   // 10
      {0x463FD463, true},   // the largest index with a finite power
  };
  for (const auto& c : table) {
    const float z = FromBits(c.zBits);
    EXPECT_EQ(NormalCdf(z) == 1.0f, c.isOne) << std::hex << c.zBits << " gives " << NormalCdf(z);
  }
}

TEST(NormalCdfTest, LowerTailDecaysThroughDenormalsToZero) {
  const float atMinus20 = NormalCdf(-20.0f);
  EXPECT_EQ(std::fpclassify(atMinus20), FP_SUBNORMAL);
  EXPECT_NEAR(atMinus20, 8.4e-45f, 1e-45f);

  const float atMinus100 = NormalCdf(-100.0f);
  EXPECT_EQ(atMinus100, 0.0f);
  EXPECT_FALSE(std::signbit(atMinus100));
}

struct ReportCase {
  std::uint32_t zBits;
  const char* shown;
};

// The report scales the 32-bit result to percent and shows two decimals; the
// edges of "100.00" and "0.00" fall on these indices.
TEST(NormalCdfTest, ReportThresholds) {
  const ReportCase table[] = {
      {0x4079067E, "99.99"},   // the float below 3.8910215
      {0x4079067F, "100.00"},  // 3.8910215
      {0xC0790987, "0.01"},    // the float above -3.8912067
      {0xC0790988, "0.00"},    // -3.8912067
  };
  for (const auto& c : table) {
    const float percent = NormalCdf(FromBits(c.zBits)) * 100.0f;
    EXPECT_EQ(TwoDecimals(percent), c.shown) << std::hex << c.zBits;
  }
}

struct OverflowCase {
  float z;
  bool faults;
};

// The 16th power of the polynomial fits the 64-bit range up to |z| of
// 12277.0966796875 (0x463FD463); from the next float up its store overflows.
TEST(NormalCdfTest, PowerOverflowsJustPastItsThreshold) {
  const float largest = std::numeric_limits<float>::max();
  const float inf = std::numeric_limits<float>::infinity();
  const OverflowCase table[] = {
      {FromBits(0x463FD463), false},
      {FromBits(0xC63FD463), false},
      {FromBits(0x463FD464), true},
      {FromBits(0xC63FD464), true},
      {largest, true},
      {-largest, true},
      {inf, true},
      {-inf, true},
  };
  for (const auto& c : table) {
    if (!c.faults) {
      EXPECT_NO_THROW(NormalCdf(c.z)) << "z = " << c.z;
      continue;
    }
    try {
      NormalCdf(c.z);
      ADD_FAILURE() << "z = " << c.z << " did not fault";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.kind(), FaultKind::Overflow) << "z = " << c.z;
      EXPECT_EQ(fault.position(), fault_at::kNormalCdfPower) << "z = " << c.z;
    }
  }
  EXPECT_EQ(NormalCdf(FromBits(0xC63FD463)), 0.0f);
}

// Half a unit in the last place of a 32-bit result.
double HalfUlp(float value) { return 0.5 * (std::nextafter(value, 2.0f) - value); }

// Formula 26.2.19 is good to 1.5e-7 everywhere; the 32-bit result adds its own
// rounding, up to half a unit in its last place (3e-8 just below 1), so the
// error seen is bounded by the sum. Near z = 0.836 it reaches 1.59e-7.
TEST(NormalCdfTest, AgreesWithTheExactFunction) {
  double worstExcess = -1.0;
  float worstAt = 0.0f;
  for (int step = -8000; step <= 8000; ++step) {
    const float z = static_cast<float>(step) / 1000.0f;
    const float got = NormalCdf(z);
    const double excess = std::fabs(got - ExactCdf(z)) - HalfUlp(got);
    if (excess > worstExcess) {
      worstExcess = excess;
      worstAt = z;
    }
  }
  EXPECT_LE(worstExcess, 1.5e-7) << "worst at z = " << worstAt;
}

// Both tails come from the same q: one returns q, the other 1 - q, so the two
// results may differ from an exact complement only by their own 32-bit roundings.
TEST(NormalCdfTest, IsSymmetricUpToTheFinalRounding) {
  for (int step = 0; step <= 8000; ++step) {
    const float z = static_cast<float>(step) / 1000.0f;
    const float upper = NormalCdf(z);
    const float lower = NormalCdf(-z);
    EXPECT_LE(std::fabs(static_cast<double>(lower) - (1.0 - static_cast<double>(upper))),
              HalfUlp(upper) + HalfUlp(lower))
        << "z = " << z;
  }
}

}  // namespace
}  // namespace morvel::models
