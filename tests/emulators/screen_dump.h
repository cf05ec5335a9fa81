#pragma once

// A screen as one line of text, for the emulators read by a program of ours
// that runs beside or inside them (the VTE host, the kitten in kitty, the
// agent in the Linux console's machine):
//
//   screen <rows> <columns> <cursor row> <cursor column> <visible> <cell>...
//
// each cell "<code point in hex>,<foreground>,<background>,<reverse 0 or 1>",
// row by row, the colours as Look has them (-1 default, -2 direct).

#include <string>
#include <string_view>

#include "screenshot.h"

namespace morvel::emulators {

std::string WriteScreenDump(const Screenshot& shot);

// Throws EmulatorError, naming `emulator`, when the line is not a whole dump.
Screenshot ReadScreenDump(std::string_view line, std::string_view emulator);
// The same, and the dump must be `rows` by `columns`: the size the window has.
Screenshot ReadScreenDump(std::string_view line, std::string_view emulator, int rows, int columns);

}  // namespace morvel::emulators
