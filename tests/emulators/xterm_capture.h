#pragma once

// Reading xterm's screen: its print (printAttributes 2) gives every cell up
// to the last one written on each row, with its colours and reverse video,
// but leaves out the erased cells after it; its HTML dump gives every cell's
// colours as drawn (reverse video already applied, so it cannot be told
// apart). A capture takes the print's cells and the dump's background for
// the rest of each row: cells that were erased, which have no glyph and no
// reverse video.
//
// So that the dump's colours name palette entries, xterm is given a palette
// in which every entry and both default colours differ (XtermColourResources).

#include <string>
#include <string_view>
#include <vector>

#include "screenshot.h"

namespace morvel::emulators {

// Resource lines: the default colours and all 256 palette entries.
std::string XtermColourResources();

// The palette entry, or kDefaultColour, that xterm was given as `rgb`
// (0xRRGGBB); kDirectColour for any other colour.
int ColourOfXtermRgb(unsigned rgb, bool foreground);

struct DumpCell {
  char32_t ch = U' ';
  int fg = kDefaultColour;
  int bg = kDefaultColour;
};
// The rows of an HTML screen dump.
std::vector<std::vector<DumpCell>> ReadHtmlDump(std::string_view html);

// The screen from a print and a dump of it; the cursor is left to the caller.
Screenshot MergeXtermCapture(std::string_view print, std::string_view html, int rows, int columns);

}  // namespace morvel::emulators
