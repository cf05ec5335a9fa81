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
// to each line end, wherever the deferred wrap split it into rows, and where
// each fit-checked item of it began. A break the fit check made is not part
// of the text but a consequence of the width: a resize lays the lines out
// again at the new width, as a terminal reflows what it shows, with the fit
// check made again for each item, so the screen is what the program would
// have drawn at that width; nothing that fits is lost, and going back to a
// size gives back its screen. The latest kKeptLines lines are kept.
//
// A screen takes a window up to kMaxRows x kMaxColumns; a larger window is
// drawn in its top left corner of that size. Its rows are kept in an order
// of their own, so that a scroll moves no cells, and each carries a version
// that changes whenever one of its cells may have. The rows are also kept
// from the least to the most recently changed, so that the renderer asks for
// the rows changed since the version it drew and looks at no other: a key
// costs it the rows the key changed, not the whole window.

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
  // The largest window drawn whole.
  static constexpr int kMaxRows = 4096;
  static constexpr int kMaxColumns = 4096;
  // As many lines as the tallest screen has rows.
  static constexpr std::size_t kKeptLines = kMaxRows;

  explicit Screen(ScreenSize size);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int textRows() const { return storedRows_ - 1; }
  const Cell& at(int row, int column) const { return cells_[Index(Shown(row), column)]; }
  const Cell* row(int r) const { return &cells_[Index(Shown(r), 0)]; }
  // Changes whenever a cell of row `r` may have changed; a row's version
  // travels with it as the text area scrolls, and no two row contents ever
  // share one.
  std::uint64_t rowVersion(int r) const { return versions_[Stored(Shown(r))]; }
  // The latest version of any row: all a renderer has drawn once it has
  // drawn every row changed up to now.
  std::uint64_t version() const { return lastVersion_; }
  // Calls `visit(row)` for each row of the screen whose version is above
  // `version`, the most recently changed first, without a look at the others.
  template <class Visit>
  void ForEachRowChangedSince(std::uint64_t version, Visit visit) const;

  int cursorRow() const { return row_; }
  // columns() when a wrap is pending.
  int cursorColumn() const { return column_; }
  bool wrapPending() const { return column_ == columns_; }
  CursorShape cursorShape() const { return shape_; }
  // Where text that follows the program's own starts a row of its own: the
  // cursor's row when it stands at a row's start, else the row below, and
  // below the answer line's last row while one is edited, as Enter leaves
  // it. rows() when that is past the last row.
  int RowAfterText() const;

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
  // Where row `r` (counted in the screen's order) is kept.
  std::size_t Stored(int r) const {
    return static_cast<std::size_t>(order_[static_cast<std::size_t>(r)]);
  }
  std::size_t Index(int r, int c) const {
    return Stored(r) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c);
  }
  // A cell written: its row gets a new version when the cell changes.
  void SetCell(int r, int c, Cell cell) {
    Cell& at = cells_[Index(r, c)];
    if (at == cell) return;
    Touch(r);
    at = cell;
  }
  void Touch(int r);
  // The kept rows and their versions, all new, and the order of the rows
  // by version: after the start and a resize.
  void RenewRows();
  // Blanks every cell of rows [from, to) (in the screen's order).
  void BlankRows(int from, int to);
  // The stored row that screen row `r` shows.
  int Shown(int r) const { return rows_ == 1 && labelRow_ ? textRows() : r; }
  void EndEditing();
  // The answer line starts at the cursor, with what stands left of it there.
  void AnchorAnswerLine();
  // The text area drawn again from the lines: the latest that fill it, then
  // the line being written with its answer line.
  void LayOut();
  // The answer line's cells for answerText_ with the cursor at
  // answerCursor_, from its anchor: the text area scrolled for its rows, and
  // the cursor placed. Whether it did: false when rows that a taller version
  // pushed off the top would come back, which only a new layout can bring.
  bool PlaceAnswerLine();
  // Text into the cells at the cursor, with the deferred wrap.
  void Put(std::string_view text);
  struct Line;
  // A line's text at the cursor, each item fit-checked again.
  void PutLine(const Line& line);
  // Ends the line being written, and starts a new one.
  void CloseLine(bool cursorBehindText);
  void NextRow();
  void ScrollText(int count);
  void BlankRow(int r);
  void DrawLabelRow();
  // Where character position `offset` of the answer line lies.
  int LineRow(std::size_t offset) const;
  int LineColumn(std::size_t offset) const;

  // A fit-checked item of a line: where its text begins, and how long it is.
  struct Item {
    std::size_t offset = 0;
    std::size_t length = 0;
  };
  // A line as written: its text, the items fit-checked in it, and whether the
  // cursor stood behind it when it ended (an answer line's Enter at its end),
  // which takes a row of its own when the text fills its last row.
  struct Line {
    std::string text;
    std::vector<Item> items;
    bool cursorBehindText = false;
  };
  // Where a line's text ends at the present width, written from column 0:
  // the rows below its first, and the column after it (columns_ while the
  // deferred wrap is pending).
  struct Extent {
    int rows = 0;
    int column = 0;
  };
  Extent ExtentOf(const Line& line) const;
  // The rows line `line` takes at the present width.
  int RowsOf(const Line& line) const;

  int rows_;
  int columns_;
  int storedRows_;  // rows_, and a label row of its own on a screen of one row
  std::vector<Cell> cells_;
  std::vector<int> order_;               // where each row of the screen is kept
  std::vector<int> positions_;           // where each kept row stands on the screen
  std::vector<std::uint64_t> versions_;  // each kept row's version
  std::uint64_t lastVersion_ = 0;
  // The kept rows from the least to the most recently changed, linked both
  // ways: a change moves its row to the end, a renderer reads from the end.
  std::vector<int> older_;
  std::vector<int> newer_;
  int oldest_ = 0;
  int newest_ = 0;
  std::deque<Line> lines_;  // ended lines since the last clear, oldest first
  Line current_;            // the line being written, up to the cursor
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

template <class Visit>
void Screen::ForEachRowChangedSince(std::uint64_t version, Visit visit) const {
  if (rows_ == 1) {
    // The one row shows the text row or the label row, as the label row is
    // on or off: either's change is its change.
    if (lastVersion_ > version) visit(0);
    return;
  }
  for (int kept = newest_; kept >= 0 && versions_[static_cast<std::size_t>(kept)] > version;
       kept = older_[static_cast<std::size_t>(kept)]) {
    visit(positions_[static_cast<std::size_t>(kept)]);
  }
}

// The cells of the function-key label row for a screen `columns` wide: the
// numbers 1 to 10, each followed by an empty label field.
std::vector<Cell> LabelRowCells(int columns);

}  // namespace morvel::console
