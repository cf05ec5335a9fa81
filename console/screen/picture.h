#pragma once

// A whole screen drawn at once, for a program that shows a picture and ends
// rather than holding a dialogue: the screen cleared, each row written at
// its place with the entry's controls, colours only where the entry has
// them, and the cursor left at the start of the row below the picture, where
// the shell goes on.

#include <string>
#include <vector>

#include "console/screen/capabilities.h"

namespace morvel::console {

struct PictureCell {
  char glyph = ' ';     // printable ASCII
  int colour = -1;      // a terminfo colour number (0 to 7), or -1 for the terminal's own
  int background = -1;  // likewise, for the cell's background
};

struct Picture {
  int rows = 0;
  int columns = 0;
  // Row by row, rows x columns of them; a row without all its cells is not
  // drawn.
  std::vector<PictureCell> cells;
};

// The bytes that draw `picture` from the top left of the screen; it must be
// shorter than the screen by a row at least, and the entry must be able to
// address the cursor. Colours are sent when `useColours` and the entry has
// them; otherwise every cell is drawn in the terminal's own colours.
std::string DrawPicture(const TerminalCapabilities& caps, const Picture& picture, bool useColours);

}  // namespace morvel::console
