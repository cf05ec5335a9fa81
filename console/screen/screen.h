#pragma once

// The screen as the program means it to look: rows x columns of one-byte
// cells, the cursor, and the console rules that decide where text goes. Every
// write lands here first; the renderer then brings the terminal in line.
//
// Rows and columns are counted from 0 here. The text area is every row but
// the last; it scrolls up at its bottom row. The last row never scrolls and
// holds only the function-key label row, when that is shown. A screen of one
// row has no row to spare: its only row is the text area, and the label row,
// while shown, stands in its place.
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
//
// Besides its cells the screen keeps what was written as lines: the text up
// to each line end (the fit check's breaks are line ends too), wherever the
// deferred wrap split it into rows. A resize lays those lines out again at
// the new width, as a terminal reflows what it shows, so nothing that fits
// is lost, and going back to a size gives back its screen. The latest
// kKeptLines lines are kept.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/cursor_shape.h"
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
  // More lines than the tallest screen accepted has rows.
  static constexpr std::size_t kKeptLines = 1024;

  explicit Screen(ScreenSize size);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int textRows() const { return storedRows_ - 1; }
  const Cell& at(int row, int column) const { return cells_[Index(Shown(row), column)]; }
  const Cell* row(int r) const { return &cells_[Index(Shown(r), 0)]; }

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

  // Lays the screen out again at `size` (clamped as at start): the lines
  // written since the last clear wrapped at the new width, as many of the
  // latest as the text area holds; the answer line being edited, with its
  // question, text, cursor and shape, over the rows it needs at the new
  // width; the label row on the new last row. Counts as a clear, since the
  // terminal is to be drawn again from nothing.
  void Resize(ScreenSize size);

 private:
  std::size_t Index(int r, int c) const {
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(c);
  }
  Cell& CellAt(int r, int c) { return cells_[Index(r, c)]; }
  // The stored row that screen row `r` shows.
  int Shown(int r) const { return rows_ == 1 && labelRow_ ? textRows() : r; }
  void EndEditing();
  // The text area drawn again from the lines: the latest that fill it, then
  // the line being written with its answer line.
  void LayOut();
  // Text into the cells at the cursor, with the deferred wrap.
  void Put(std::string_view text);
  // Ends the line being written, and starts a new one.
  void CloseLine(bool cursorBehindText);
  void NextRow();
  void ScrollText(int count);
  void BlankRow(int r);
  void DrawLabelRow();
  // Where character position `offset` of the answer line lies.
  int LineRow(std::size_t offset) const;
  int LineColumn(std::size_t offset) const;

  // A line as written: its text, and whether the cursor stood behind it when
  // it ended (an answer line's Enter at its end), which takes a row of its
  // own when the text fills its last row.
  struct Line {
    std::string text;
    bool cursorBehindText = false;
  };
  // The rows line `line` takes at the present width.
  int RowsOf(const Line& line) const;

  int rows_;
  int columns_;
  int storedRows_;  // rows_, and a label row of its own on a screen of one row
  std::vector<Cell> cells_;
  std::deque<Line> lines_;  // ended lines since the last clear, oldest first
  std::string current_;     // the line being written, up to the cursor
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
  bool pushedRows_ = false;  // the line scrolled rows off the top as it grew
};

// The cells of the function-key label row for a screen `columns` wide: the
// numbers 1 to 10, each followed by an empty label field.
std::vector<Cell> LabelRowCells(int columns);

}  // namespace morvel::console
