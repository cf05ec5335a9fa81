#pragma once

// Reading a terminal's screen the way a user reads it: the rows of text one
// after the other, a full row running on into the next one, and the blank end
// of a row passed over where the text goes on at the start of the next row
// (a piece the fit check moved to a new row, or a line laid out again at
// another width). A row that is blank from its start is text: blanks or an
// empty line. Only the characters count, never how the program drew them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screenshot.h"

namespace morvel::soak {

// In a text to read, a character of a report's figure whose rounding is in
// doubt: a digit, the point or a blank.
inline constexpr char kAnyFigureCharacter = '\x1f';

// Text as it must read: characters, and line ends after which the text goes
// on at the start of a row.
class TextToRead {
 public:
  TextToRead& Text(std::string_view text);
  TextToRead& LineEnd();
  // A row left blank, or none: what follows an answer that ended at a row's
  // end, where the cursor stood on the next row.
  TextToRead& MaybeBlankRow();
  bool Empty() const { return tokens_.empty(); }
  // The text with each line end as a new line, for messages.
  std::string Describe() const;

 private:
  friend struct TextMatcher;
  static constexpr int kLineEnd = -1;
  static constexpr int kMaybeBlankRow = -2;
  static constexpr int kAnyFigure = -3;
  std::vector<int> tokens_;  // characters, kLineEnd, kMaybeBlankRow or kAnyFigure
};

// A place on the screen: the cell just after the last character read.
struct ScreenPlace {
  int row = 0;
  int column = 0;
};

// Where the last reading of `text` in the first `rows` rows of `shot` ends;
// with `fromRowStart` the reading must begin at the start of a row.
std::optional<ScreenPlace> LastReading(const emulators::Screenshot& shot, int rows,
                                       const TextToRead& text, bool fromRowStart);

// How many cells from `place` on, among the first `rows` rows, run up to the
// last one that is not blank (0 when all of them are blank).
int CellsInUseAfter(const emulators::Screenshot& shot, int rows, ScreenPlace place);

// The characters of the first `rows` rows in order, rows joined as they are,
// anything beyond ASCII as '?'.
std::string RowsJoined(const emulators::Screenshot& shot, int rows);

// The screen for a failure message: its rows that hold anything, numbered,
// where the label row's colours are, and the cursor.
std::string ScreenPicture(const emulators::Screenshot& shot);

}  // namespace morvel::soak
