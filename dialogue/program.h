#pragma once

#include "console/console.h"

namespace morvel::dialogue {

// The program from its first step to its exit status: the calculator, then
// the report of the fault or the break that ended it, if any. 0 at the normal
// end and after a break, 255 after a fault.
int RunProgram(console::Console& console);

}  // namespace morvel::dialogue
