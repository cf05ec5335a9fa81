#include "models/recession_models.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "fault/fault.h"
#include "fault/positions.h"
#include "tests/models/two_decimals.h"

namespace morvel::models {
namespace {

using testing::TwoDecimals;

float FromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

struct RatesCase {
  float billYield;
  float bondYield;
  float fundsRate;
  std::uint32_t indexABits;
  std::uint32_t indexBBits;
  const char* modelA;
  const char* modelB;
};

// Rates as typed, both indices to the bit (the exact value of each formula
// over the stored 32-bit operands, rounded once) and both probabilities as the
// report shows them.
const RatesCase kRatesTable[] = {
    {4.55f, 4.95f, 5.0f, 0xBC8311D8, 0xBF39580D, "49.36", "23.45"},  // -0.016, -0.724
    {5.0f, 4.5f, 5.25f, 0x3F266666, 0x3D428F3E, "74.22", "51.89"},   // 0.65, 0.0475
    {1.0f, 4.0f, 1.0f, 0xBFF851EC, 0xC0833333, "2.62", "0.00"},      // -1.94, -4.1
    {3.0f, 3.0f, 3.0f, 0x3E8F5C29, 0xBF8F5C2A, "61.03", "13.14"},    // 0.28, -1.12
    {8.0f, 2.0f, 8.0f, 0x40970A3E, 0x40A6147A, "100.00", "100.00"},  // 4.72, 5.19
};

void PrintTo(const RatesCase& c, std::ostream* out) {
  *out << "bill " << c.billYield << ", bond " << c.bondYield << ", funds " << c.fundsRate;
}

class RecessionModelsTableTest : public ::testing::TestWithParam<RatesCase> {};

TEST_P(RecessionModelsTableTest, GivesTheReportedProbabilities) {
  const RatesCase& c = GetParam();
  const float spread = c.bondYield - c.billYield;  // stored as a 32-bit float

  EXPECT_EQ(IndexA(spread), FromBits(c.indexABits));
  EXPECT_EQ(IndexB(spread, c.fundsRate), FromBits(c.indexBBits));
  EXPECT_EQ(TwoDecimals(ModelA(spread)), c.modelA);
  EXPECT_EQ(TwoDecimals(ModelB(spread, c.fundsRate)), c.modelB);
}

INSTANTIATE_TEST_SUITE_P(TypedRates, RecessionModelsTableTest, ::testing::ValuesIn(kRatesTable),
                         [](const ::testing::TestParamInfo<RatesCase>& row) {
                           return "Row" + std::to_string(row.index + 1);
                         });

// Model B's index is rounded once, at its store. Evaluated in 32-bit steps,
// -2.17 + 0.35 * 3.38 would come out one unit lower (0xBF7CAC0A), and
// -2.17 + 0.35 * 1.82 one unit higher (0xBFC43958).
TEST(RecessionModelsTest, IndexIsRoundedOnlyAtItsStore) {
  EXPECT_EQ(IndexB(0.0f, 3.38f), FromBits(0xBF7CAC09));
  EXPECT_EQ(IndexB(0.0f, 1.82f), FromBits(0xBFC43959));
}

// Model B with bill 1, bond 4 and funds 1 is about 0.0021 percent, which the
// report shows as 0.00 but which is not zero.
TEST(RecessionModelsTest, SmallProbabilityIsKept) {
  EXPECT_NEAR(ModelB(3.0f, 1.0f), 0.0021f, 0.00005f);
}

void ExpectOverflowAt(void (*call)(), CodePosition where) {
  try {
    call();
    ADD_FAILURE() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.kind(), FaultKind::Overflow);
    EXPECT_EQ(fault.position(), where);
  }
}

// The spread is bond minus bill, stored once; a difference beyond the 32-bit
// range is the calculator's spread fault.
TEST(RecessionModelsTest, SpreadIsBondMinusBillStoredOnce) {
  EXPECT_EQ(YieldSpread(4.95f, 4.55f), 4.95f - 4.55f);
  EXPECT_EQ(YieldSpread(-0.25f, 0.5f), -0.75f);
  ExpectOverflowAt(
      [] {
        const float largest = std::numeric_limits<float>::max();
        YieldSpread(largest, -largest);
      },
      fault_at::kSpreadStore);
}

TEST(RecessionModelsTest, OverflowFaults) {
  // A bond yield of 20000 with the other start values: model B's index is
  // about -15,200, beyond the range of the normal distribution function.
  static const float hugeSpread = 20000.0f - 4.55f;
  EXPECT_NEAR(IndexB(hugeSpread, 5.0f), -15196.5f, 1.0f);
  ExpectOverflowAt([] { ModelB(hugeSpread, 5.0f); }, fault_at::kNormalCdfPower);
  ExpectOverflowAt([] { ModelA(hugeSpread); }, fault_at::kNormalCdfPower);

  // Model B's index itself beyond the 32-bit range: 1.11 times the largest float.
  ExpectOverflowAt(
      [] {
        const float largest = std::numeric_limits<float>::max();
        IndexB(-largest, largest);
      },
      fault_at::kIndexBStore);
}

}  // namespace
}  // namespace morvel::models
