#pragma once

// Storing a result: every value is held as a 32-bit or 64-bit float, and a
// store that does not fit its type is the fault "Overflow". Formulas are
// evaluated at extended precision and rounded once, here.

#include <cmath>

#include "fault/fault.h"

namespace morvel {

inline float StoreSingle(long double value, CodePosition where) {
  const float stored = static_cast<float>(value);
  if (std::isinf(stored)) RaiseFault(FaultKind::Overflow, where);
  return stored;
}

inline double StoreDouble(long double value, CodePosition where) {
  const double stored = static_cast<double>(value);
  if (std::isinf(stored)) RaiseFault(FaultKind::Overflow, where);
  return stored;
}

}  // namespace morvel
