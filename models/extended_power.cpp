#include "models/extended_power.h"

#include <cmath>

namespace morvel::models {

long double ExtendedPower(long double base, long double exponent) {
  // The sequence below would split infinity into inf - inf = NaN; the power
  // of an infinite base is plainly infinite, and the caller's store reports it.
  if (std::isinf(base)) return base;

  long double result;
  // st(0) = base, st(1) = exponent on entry.
  //   fyl2x:  y = exponent * log2(base), popping the exponent
  //   split y into its nearest integer n and a fraction f in [-0.5, 0.5],
  //   which f2xm1 accepts: 2^f - 1; add the 1 back; fscale multiplies by 2^n.
  asm("fyl2x\n\t"
      "fld %%st(0)\n\t"
      "frndint\n\t"
      "fxch %%st(1)\n\t"
      "fsub %%st(1), %%st\n\t"
      "f2xm1\n\t"
      "fld1\n\t"
      "faddp\n\t"
      "fscale\n\t"
      "fstp %%st(1)\n\t"
      : "=t"(result)
      : "0"(base), "u"(exponent)
      : "st(1)");
  return result;
}

}  // namespace morvel::models
