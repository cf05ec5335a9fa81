#pragma once

// What a terminal type's terminfo entry claims, looked up with ncurses.

#include <string>

namespace morvel::emulators {

// Whether `term` has the "bce" flag: erasing fills with the current
// background. Throws EmulatorError when there is no such entry.
bool TerminfoHasBackColourErase(const std::string& term);

}  // namespace morvel::emulators
