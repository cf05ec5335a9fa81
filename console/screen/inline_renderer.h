#pragma once

// Draws the answer line where nothing else of the screen is drawn: on the
// terminal when standard output goes elsewhere, and on a terminal that has no
// cursor addressing (a dumb terminal, an editor's shell buffer), where the
// program writes line by line. Nothing is known then of the rows above, so
// the line is drawn from where it starts with relative moves only.
//
// Two layouts, by what the terminal can do:
//   - rows: on a terminal that can move up and wraps at its margin, the line
//     runs on over the following rows as it grows (a line feed scrolls the
//     terminal at its bottom), as on the full screen;
//   - window: on a terminal that cannot move up, the line is shown in a
//     window on its own row that follows the cursor, and every move is a
//     carriage return, a backspace or the row written again; the last column
//     is never written, so the terminal's wrapping never comes into it.
//     When the line ends, a line longer than its window is written whole
//     over the row, so that the transcript (an editor's shell buffer, the
//     scrollback) holds the answer as it was entered, not the window's tail.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen/capabilities.h"
#include "console/screen/cursor_moves.h"
#include "console/screen/cursor_shape.h"
#include "console/screen/cursor_shapes.h"

namespace morvel::console {

class InlineRenderer {
 public:
  // `caps` must outlive the renderer.
  InlineRenderer(int columns, const TerminalCapabilities& caps);

  // A new line from column 1 of the terminal's current row, which is emptied
  // first: the question went elsewhere.
  void Begin(std::string& out);
  // A new line right after `before`, which the current row shows from
  // column 1 (the question and "? ").
  void BeginAfter(std::string_view before, std::string& out);
  // Brings the drawn line to `line` with the cursor at character `cursor`.
  void Show(std::string_view line, std::size_t cursor, CursorShape shape, std::string& out);
  // Enter: column 1 of the row below the line's last row.
  void End(std::string& out);
  // Other text is written where the cursor stands: the line is left as it
  // is, no longer drawn here.
  void Interrupt() { active_ = false; }
  // Draws the line again from the start of a row, `columns` wide: after a
  // resize (`resized`: from the row where the line began) or on coming back
  // from a stop (from the row the cursor is on now). The next Show draws
  // the whole line.
  void Restart(int columns, bool resized, std::string& out);

  // Plain attributes, the normal cursor shape, the cursor visible, and the
  // cursor at the start of a row: below the line being edited, if any, as
  // Enter would leave it; else, when `withinRow` (other text stands left of
  // the cursor on its row), at the start of the next row.
  std::string RestoreSequence(bool withinRow) const;

 private:
  void Start(std::string_view before, std::string& out);
  // The bytes that take the cursor from where it stands to column 1 of the
  // row below the line, as Enter leaves it.
  std::string Leaving() const;
  // The rows layout.
  void ShowRows(std::string_view line, std::size_t cursor, std::string& out);
  void MoveToOffset(std::size_t offset, std::string& out);
  void Put(std::uint8_t ch, std::string& out);
  // The window layout.
  void ShowWindow(std::string_view line, std::size_t cursor, std::string& out);
  void MoveToColumn(int column, std::string& out);
  // Writing again the window's row, as a move to the right.
  class WindowRow;
  std::uint8_t WindowCell(int column) const;
  void PutWindowCell(int column, std::uint8_t ch, std::string& out);

  int columns_;
  const TerminalCapabilities& caps_;
  CursorMoves moves_;
  CursorShapes shapes_;
  bool rowsLayout_;
  std::string carriageReturn_;
  std::string newRow_;  // column 1 of the next row, scrolling at the bottom

  int anchor_ = 0;       // the line's first column on its first row
  std::string before_;   // what the first row shows left of the anchor
  bool active_ = false;  // a line is being edited
  std::string line_;     // the line as last shown
  std::string shown_;    // rows: the line as drawn; window: the window's cells
  int row_ = 0;          // rows below the line's first
  int column_ = 0;
  bool pending_ = false;     // the last column was written
  std::size_t first_ = 0;    // window: the line's first character shown
  int width_ = 0;            // window: how many cells it has
  bool windowKnown_ = true;  // window: whether its cells show `shown_`
};

}  // namespace morvel::console
