#pragma once

// The screen the program means to show, from its own model (the probe's
// snapshots), as a Screenshot that any emulator's can be compared with.

#include "model_snapshot.h"
#include "screenshot.h"

namespace morvel::emulators {

// How a cell style of the model looks on the terminal.
struct StyleLook {
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool reverse = false;
};

// The look of the model's two styles: text (0) and the label row (1).
struct StyleLooks {
  StyleLook text;
  StyleLook label;
};

// On a terminal with colours: light grey on black, and black on light grey.
inline constexpr StyleLooks kColourStyles{{7, 0, false}, {0, 7, false}};
// Without colours: the terminal's own colours, the label row in reverse video.
inline constexpr StyleLooks kMonochromeStyles{{kDefaultColour, kDefaultColour, false},
                                              {kDefaultColour, kDefaultColour, true}};

// Every cell's glyph as the program draws its byte, the style's look, and
// the cursor where a terminal shows it (the last column while a wrap is
// pending), visible.
Screenshot ScreenshotOfModel(const soak::ModelSnapshot& model,
                             const StyleLooks& looks = kColourStyles);

}  // namespace morvel::emulators
