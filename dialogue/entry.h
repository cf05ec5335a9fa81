#pragma once

// The entry routines: each throws away keys typed ahead, shows the current
// value as the default, reads one answer line and replaces the value only when
// the user typed an item.

#include <string>

#include "console/console.h"

namespace morvel::dialogue {

// Shows " [", the value in the free number form, "] ", and stores a typed
// number rounded to 32 bits.
void AskNumber(console::Console& console, float& value);

// Shows " [ ", the value, " ] ", and stores a typed item as it stands.
void AskText(console::Console& console, std::string& value);

}  // namespace morvel::dialogue
