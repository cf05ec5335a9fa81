#include "models/normal_cdf.h"

#include <cmath>

#include "fault/float_store.h"
#include "fault/positions.h"
#include "models/extended_power.h"
#include "models/model_constants.h"

namespace morvel::models {

namespace {

// One Horner step, x * inner + coefficient, evaluated at extended precision
// and stored as a 64-bit float. For any finite x the polynomial stays far
// below the 64-bit limit (about 8E+225 at the largest 32-bit float), so the
// store needs no overflow check.
double HornerStep(float x, double inner, double coefficient) {
  return static_cast<double>(static_cast<long double>(x) * inner + coefficient);
}

}  // namespace

float NormalCdf(const float& z) {
  const float x = std::fabs(z);

  const double t1 = HornerStep(x, kD6, kD5);
  const double t2 = HornerStep(x, t1, kD4);
  const double t3 = HornerStep(x, t2, kD3);
  const double t4 = HornerStep(x, t3, kD2);
  const double t5 = HornerStep(x, t4, kD1);
  const double t = HornerStep(x, t5, kOne);

  // t is at least 1, so the power never meets a zero or negative base; its
  // only failure is a result beyond the 64-bit range, from |z| > 12277.0966796875.
  const double p16 = StoreDouble(ExtendedPower(t, kPower), fault_at::kNormalCdfPower);

  // The upper tail, one half of t to the power -16.
  double q = 1.0 / (p16 + p16);
  // The tail is chosen against a 32-bit zero; -0 counts as zero.
  if (z >= 0.0f) q = kOne - q;
  return static_cast<float>(q);
}

}  // namespace morvel::models
