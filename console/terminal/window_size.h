#pragma once

// The size the screen is laid out at when the terminal does not tell its own
// (the window-size request fails, or answers 0 rows or 0 columns: a serial
// line, some emulators while they start). Each of rows and columns is taken,
// in this order, from the first that gives it:
//   1. what the terminal reports;
//   2. the environment's LINES and COLUMNS (a positive whole number);
//   3. the terminfo entry's lines# and cols#;
//   4. 24 rows and 80 columns, a VT100's screen.

#include <string_view>

#include "console/terminal/device.h"

namespace morvel::console {

inline constexpr ScreenSize kSizeOfLastResort{24, 80};

struct SizeSources {
  ScreenSize reported{0, 0};        // 0 where the terminal says nothing
  std::string_view lines, columns;  // LINES and COLUMNS; empty when unset
  int entryLines = 0;               // lines#, cols#; 0 where the entry has none
  int entryColumns = 0;
};

ScreenSize ChooseSize(const SizeSources& sources);

}  // namespace morvel::console
