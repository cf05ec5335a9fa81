#pragma once

// Turning a typed item into a number: blanks skipped, one sign, digits with a
// point, an exponent, a type mark, the &H and &O radix forms. Raises the
// faults "Overflow" and "Type mismatch".

#include <string_view>

namespace morvel::numbers {

// The item's value as a 64-bit float; 0 when it holds no number.
double ConvertToNumber(std::string_view item);

// What AskNumber stores: the 64-bit value rounded to 32 bits ("Overflow"
// above the 32-bit range).
float StoreEntry(double value);

}  // namespace morvel::numbers
