#pragma once

// The general power operation at extended precision: base to a real exponent,
// computed as two to the power of (exponent times the base-2 logarithm of the
// base) on the x87 unit. It is deliberately not repeated squaring: the
// normal distribution function's results, and the exact point at which its
// power overflows the 64-bit range, follow from this way of computing it.

namespace morvel::models {

// base ** exponent for a base of at least 1 and a positive exponent (the only
// uses in this program). An infinite base gives infinity.
long double ExtendedPower(long double base, long double exponent);

}  // namespace morvel::models
