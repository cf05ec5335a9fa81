#pragma once

// Screens written out by hand for the emulator tests: rows of text, and rows
// of one key per cell for the looks, so that a table row shows the whole
// expected picture.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "annotated_text.h"
#include "emulator_session.h"
#include "screenshot.h"

namespace morvel::emulators {

// The keys of the looks rows: the program's two styles, a red background,
// reverse video in the default colours, and the default look.
inline const std::map<char, Look>& LookKeys() {
  static const std::map<char, Look> keys = {
      {'.', Look{}},
      {'g', Look{U' ', 7, 0, false}},  // text: light grey on black
      {'l', Look{U' ', 0, 7, false}},  // label: black on light grey
      {'r', Look{U' ', kDefaultColour, 1, false}},
      {'R', Look{U' ', kDefaultColour, kDefaultColour, true}},
  };
  return keys;
}

struct ExpectedScreen {
  std::vector<std::string> text;   // UTF-8, a row each; short rows end in blanks
  std::vector<std::string> looks;  // a key each cell; missing rows and cells are '.'
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorVisible = true;
};

inline Screenshot Build(const ExpectedScreen& expected, int rows, int columns) {
  Screenshot shot(rows, columns);
  for (int r = 0; r < rows && r < static_cast<int>(expected.text.size()); ++r) {
    const std::u32string glyphs = DecodeUtf8(expected.text[static_cast<std::size_t>(r)]);
    for (int c = 0; c < columns && c < static_cast<int>(glyphs.size()); ++c) {
      shot.At(r, c).ch = glyphs[static_cast<std::size_t>(c)];
    }
  }
  for (int r = 0; r < rows && r < static_cast<int>(expected.looks.size()); ++r) {
    const std::string& keys = expected.looks[static_cast<std::size_t>(r)];
    for (int c = 0; c < columns && c < static_cast<int>(keys.size()); ++c) {
      const Look& look = LookKeys().at(keys[static_cast<std::size_t>(c)]);
      Look& cell = shot.At(r, c);
      cell.fg = look.fg;
      cell.bg = look.bg;
      cell.reverse = look.reverse;
    }
  }
  shot.cursorRow = expected.cursorRow;
  shot.cursorColumn = expected.cursorColumn;
  shot.cursorVisible = expected.cursorVisible;
  return shot;
}

// Whether `shot`, from `kind`, is `expected`.
inline ::testing::AssertionResult Shows(EmulatorKind kind, const Screenshot& shot,
                                        const Screenshot& expected) {
  const std::string diff = Diff(AsShownBy(kind, expected), shot, "expected", EmulatorName(kind));
  if (diff.empty()) return ::testing::AssertionSuccess();
  LookLegend legend;
  return ::testing::AssertionFailure() << EmulatorName(kind) << " shows another screen:\n"
                                       << diff << Picture(shot, legend) << legend.Describe();
}

}  // namespace morvel::emulators
