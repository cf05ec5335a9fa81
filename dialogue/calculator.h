#pragma once

#include "console/console.h"

namespace morvel::dialogue {

// The whole calculator: the cleared screen, the banner, and passes of three
// questions and a report for as long as the user answers "Y".
void RunCalculator(console::Console& console);

}  // namespace morvel::dialogue
