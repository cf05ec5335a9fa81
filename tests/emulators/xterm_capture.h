#pragma once

// Reading xterm's screen. Its print (printAttributes 2) gives every cell up
// to the last one written on each row, with its colours and reverse video,
// but leaves out the erased cells after it, whatever their background; its
// HTML and SVG dumps cover only the rows inside the scroll margins. So the
// rest of each row, cells that were erased and have no glyph and no reverse
// video, is read from the pixels xterm drew: the middle of a cell, which an
// unfocused window's outlined cursor does not cover, shows its background.
//
// So that a pixel names a palette entry, xterm is given a palette in which
// every entry and both default colours differ (XtermColourResources).

#include <functional>
#include <string>
#include <string_view>

#include "screenshot.h"

namespace morvel::emulators {

// Resource lines: the default colours and all 256 palette entries.
std::string XtermColourResources();

// The colour xterm was given for palette entry `colour`, or for its default
// foreground or background.
unsigned XtermRgbOf(int colour, bool foreground);

// The palette entry, or kDefaultColour, that xterm was given as `rgb`
// (0xRRGGBB); kDirectColour for any other colour.
int ColourOfXtermRgb(unsigned rgb, bool foreground);

// The screen from a print and, past each printed row's end, the background
// that `backgroundRgb(row, column)` reads; the cursor is left to the caller.
Screenshot MergeXtermCapture(std::string_view print,
                             const std::function<unsigned(int, int)>& backgroundRgb, int rows,
                             int columns);

}  // namespace morvel::emulators
