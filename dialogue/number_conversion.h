#pragma once

// The dialogue converts typed items with the calculator's number conversion,
// which lives in numbers/ so that other commands convert exactly alike.

#include "numbers/number_conversion.h"

namespace morvel::dialogue {

using numbers::ConvertToNumber;
using numbers::StoreEntry;

}  // namespace morvel::dialogue
