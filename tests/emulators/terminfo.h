#pragma once

// What a terminal type's terminfo entry claims, looked up with ncurses.

#include <string>
#include <vector>

#include "emulator_session.h"

namespace morvel::emulators {

// Whether `term` has the "bce" flag: erasing fills with the current
// background. Throws EmulatorError when there is no such entry.
bool TerminfoHasBackColourErase(const std::string& term);

// The emulators that a recording made under `term` is replayed into:
// libvterm, tmux and xterm every recording; GNU screen those whose terminfo
// does not claim background colour erase, which the program may then rely on
// and screen lacks; VTE, kitty and the Linux console those made under the
// TERM their users have (xterm-256color for VTE, xterm-kitty and, over ssh,
// xterm-256color for kitty, linux for the console).
std::vector<EmulatorKind> EmulatorsHonouring(const std::string& term);

}  // namespace morvel::emulators
