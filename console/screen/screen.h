#pragma once

// The screen as the program means it to look: rows x columns of one-byte
// cells, the cursor, and the console rules that decide where text goes. Every
// write lands here first; the renderer then brings the terminal in line.
//
// Rows and columns are counted from 0 here. The text area is every row but
// the last; it scrolls up at its bottom row. The last row never scrolls and
// holds only the function-key label row, when that is shown.
//
// Deferred wrap: a character written in the last column leaves the cursor
// "pending" (column() == columns()); the move to the next row is made only
// when another character comes, and a line end from that state takes just
// one row.
//
// The answer line starts at the cursor and runs on over the following rows,
// scrolling the text area as it grows. When it needs more rows than the text
// area has (a tiny screen), the text area holds a window of the line's rows
// that follows the cursor: it scrolls up as the cursor goes down past the
// bottom row and is redrawn lower when the cursor goes back above the top.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/terminal/device.h"

namespace morvel::console {

enum class CellStyle : std::uint8_t { Text, Label };

struct Cell {
  std::uint8_t ch = ' ';
  CellStyle style = CellStyle::Text;
  friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  explicit Screen(ScreenSize size);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int textRows() const { return rows_ - 1; }
  const Cell& at(int row, int column) const { return cells_[Index(row, column)]; }
  const Cell* row(int r) const { return &cells_[Index(r, 0)]; }

  int cursorRow() const { return row_; }
  // columns() when a wrap is pending.
  int cursorColumn() const { return column_; }
  bool wrapPending() const { return column_ == columns_; }
  CursorShape cursorShape() const { return shape_; }

  // Counters the renderer follows to mirror clears and scrolls.
  std::uint64_t clears() const { return clears_; }
  std::uint64_t scrolls() const { return scrolls_; }

  // Blanks everything and puts the cursor home; the label row, when shown,
  // is drawn again.
  void Clear();
  // Whether an item of `length` characters goes on the current line.
  bool Fits(std::size_t length) const;
  // An item: a line end first when it does not fit, then its text.
  void WriteItem(std::string_view text);
  // Text at the cursor without the fit check.
  void Write(std::string_view text);
  void LineEnd();

  void BeginAnswerLine();
  void ShowAnswerLine(std::string_view line, std::size_t cursor, CursorShape shape);
  void EndAnswerLine();

  void ToggleLabelRow();
  bool labelRowShown() const { return labelRow_; }

  // Lays the screen out again at `size` (clamped as at start): the latest
  // rows of the text area that fit, cut at the new width; the answer line
  // being edited, with its text, cursor and shape, over the rows it needs at
  // the new width; the label row on the new last row. Counts as a clear,
  // since the terminal is to be drawn again from nothing.
  void Resize(ScreenSize size);

 private:
  std::size_t Index(int r, int c) const {
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(c);
  }
  Cell& CellAt(int r, int c) { return cells_[Index(r, c)]; }
  void EndEditing();
  void NextRow();
  void ScrollText(int count);
  void BlankRow(int r);
  void DrawLabelRow();
  // Where character position `offset` of the answer line lies.
  int LineRow(std::size_t offset) const;
  int LineColumn(std::size_t offset) const;

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  int row_ = 0;
  int column_ = 0;
  CursorShape shape_ = CursorShape::Overwrite;
  std::uint64_t clears_ = 0;
  std::uint64_t scrolls_ = 0;
  bool labelRow_ = false;

  // The answer line being edited.
  bool answerActive_ = false;
  int anchorRow_ = 0;     // below 0 when the line's first rows have scrolled away
  int anchorColumn_ = 0;  // may be columns_: the line starts on the next row
  std::size_t shownLength_ = 0;
  std::vector<Cell> anchorPrefix_;  // what stood left of the anchor
  std::string answerText_;          // the line as last shown, for a new layout
  std::size_t answerCursor_ = 0;
};

// The cells of the function-key label row for a screen `columns` wide: the
// numbers 1 to 10, each followed by an empty label field.
std::vector<Cell> LabelRowCells(int columns);

}  // namespace morvel::console
