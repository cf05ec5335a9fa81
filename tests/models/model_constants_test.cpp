#include "models/model_constants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <type_traits>

namespace morvel::models {
namespace {

// The models are defined by these exact 32-bit values; a constant written
// with the wrong literal or type would shift every probability.
struct ConstantBits {
  const char* name;
  float value;
  std::uint32_t bits;
};

TEST(ModelConstantsTest, HaveTheirExactBitPatterns) {
  const ConstantBits table[] = {
      {"model B intercept", kModelBIntercept, 0xC00AE148},
      {"model B spread coefficient", kModelBSpreadCoefficient, 0x3F428F5C},
      {"model B funds-rate coefficient", kModelBFundsCoefficient, 0x3EB33333},
      {"model A intercept", kModelAIntercept, 0x3E8F5C29},
      {"model A spread coefficient", kModelASpreadCoefficient, 0x3F3D70A4},
      {"percent scale", kPercentScale, 0x42C80000},
  };
  for (const auto& c : table) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(c.value), c.bits) << c.name;
  }
}

// The distribution function works in 64-bit floats; 32-bit coefficients
// would lose digits of the approximation.
static_assert(std::is_same_v<decltype(kD1), const double> &&
              std::is_same_v<decltype(kD2), const double> &&
              std::is_same_v<decltype(kD3), const double> &&
              std::is_same_v<decltype(kD4), const double> &&
              std::is_same_v<decltype(kD5), const double> &&
              std::is_same_v<decltype(kD6), const double>);

}  // namespace
}  // namespace morvel::models
