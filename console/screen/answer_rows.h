#pragma once

// Where an answer line's characters fall on rows `columns` wide, counted from
// the row the line starts on, at column `anchor` (which may be `columns`: the
// line starts on the next row), for the screen model and the inline renderer
// alike.

#include <algorithm>
#include <cstddef>

namespace morvel::console {

inline int AnswerRowOf(int anchor, std::size_t offset, int columns) {
  return static_cast<int>((static_cast<std::size_t>(anchor) + offset) /
                          static_cast<std::size_t>(columns));
}

inline int AnswerColumnOf(int anchor, std::size_t offset, int columns) {
  return static_cast<int>((static_cast<std::size_t>(anchor) + offset) %
                          static_cast<std::size_t>(columns));
}

// The row Enter leaves the cursor on, at its start, with the cursor on row
// `cursorRow` of a line of `length` characters: below the line's last row,
// not only below the cursor's, so that no part of the answer stays where the
// next text goes.
inline int RowAfterAnswer(int cursorRow, int anchor, std::size_t length, int columns) {
  const int lastRow = length == 0 ? 0 : AnswerRowOf(anchor, length - 1, columns);
  return std::max(cursorRow, lastRow) + 1;
}

}  // namespace morvel::console
