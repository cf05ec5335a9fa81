#pragma once

// What a terminal type's terminfo entry claims, looked up with ncurses.

#include <string>
#include <vector>

#include "emulator_session.h"

namespace morvel::emulators {

// Whether `term` has the "bce" flag: erasing fills with the current
// background. Throws EmulatorError when there is no such entry.
bool TerminfoHasBackColourErase(const std::string& term);

// The emulators that a recording made under `term` may be replayed into:
// when its terminfo claims background colour erase the program may rely on
// it, so those without it (GNU screen) are left out.
std::vector<EmulatorKind> EmulatorsHonouring(const std::string& term);

}  // namespace morvel::emulators
