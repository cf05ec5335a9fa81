#pragma once

// The two ways the calculator writes a number, both from the exact binary
// value of the 32-bit float (never from a rounded decimal).

#include <string>

namespace morvel::numbers {

// The free form of a default: sign place, at most 7 significant digits, fixed
// or exponent form, one blank after. 4.55f gives " 4.55 ", -0.25f "-.25 ".
std::string FreeNumberForm(float value);

// The report's "###.##" field: two decimals, ties away from zero, padded with
// blanks on the left to six characters. 2.62f gives "  2.62".
std::string FixedField(float value);

}  // namespace morvel::numbers
