/*
 * Runs each model as a chain, rates to index to Percent, handing on 32-bit floats; every stored
 * result has its own fault position, which Percent takes from its caller.
 */
#include "models/recession_models.h"

#include "fault/float_store.h"
#include "fault/positions.h"
#include "models/model_constants.h"
#include "models/normal_cdf.h"

namespace morvel::models {

namespace {

using Extended = long double;

// The probability of an index, in percent. It passes through 32-bit rounding
// twice: once as NormalCdf's result and once after the scaling.
float Percent(float index, CodePosition store) {
  const float p = NormalCdf(index);
  // An index of 0 gives p = 0.5 and so 50 percent.
  return StoreSingle(static_cast<Extended>(p) * kPercentScale, store);
}

}  // namespace

float YieldSpread(float bondYield, float billYield) {
  // Widening one operand makes the whole subtraction extended; in plain float it could round
  // before StoreSingle gets it.
  return StoreSingle(static_cast<Extended>(bondYield) - billYield, fault_at::kSpreadStore);
}

float IndexB(float spread, float fundsRate) {
  // A spread of 1 and a funds rate of 5 give about -2.17 - 0.76 + 1.75 = -1.18.
  return StoreSingle(static_cast<Extended>(kModelBIntercept) -
                         static_cast<Extended>(kModelBSpreadCoefficient) * spread +
                         static_cast<Extended>(kModelBFundsCoefficient) * fundsRate,
                     fault_at::kIndexBStore);
}

float IndexA(float spread) {
  // A negative spread raises the index: -1 gives about 1.02.
  return StoreSingle(static_cast<Extended>(kModelAIntercept) -
                         static_cast<Extended>(kModelASpreadCoefficient) * spread,
                     fault_at::kIndexAStore);
}

float ModelB(float spread, float fundsRate) {
  return Percent(IndexB(spread, fundsRate), fault_at::kProbabilityBStore);
}

float ModelA(float spread) { return Percent(IndexA(spread), fault_at::kProbabilityAStore); }

}  // namespace morvel::models
