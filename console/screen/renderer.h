#pragma once

// Brings the terminal in line with the screen model with few bytes. The
// renderer remembers what the terminal shows; each update compares that with
// the model and sends only what changed, as one string for one write:
//   - the model's clears and text-area scrolls are mirrored (a scroll region
//     over the text area, line feeds at its bottom) instead of redrawn;
//   - a row whose change is a shift (a character inserted or deleted in the
//     middle of a line) costs an insert/delete-character and the new cells;
//   - the cursor goes by whichever move is shortest (CR, BS, LF, relative
//     moves, absolute position, or writing over cells that are already right);
//   - after the last column is written the cursor is always placed explicitly,
//     since terminals disagree about that pending-wrap state.
//
// Every sequence comes from the terminal's capabilities, and the renderer's
// picture of the terminal holds only what xterm, tmux, GNU screen, the Linux
// console and libvterm all do alike:
//   - a relative move never crosses the edge of the scroll region: inside it
//     cursor-down and line feed stop at the bottom margin on some terminals
//     and not on others, so a move onto or off the last row is absolute;
//   - a cell that an erase, a scroll or an insert/delete opens is believed
//     blank only where every terminal blanks it: with background colour
//     erase, and, for an insert, when the shift is at most half the rest of
//     the row (beyond that some terminals leave old characters in it);
//     any other opened cell is unknown and is written before it is relied on;
//   - a line that a scroll brings in is erased (el) before its blanks count,
//     since some terminals fill it with their default background even where
//     they claim background colour erase;
//   - a screen too short for a scroll region of two rows, or a terminal
//     without one, is scrolled by writing the rows again;
//   - on a terminal that wraps at once, the last cell of a row at whose end
//     the terminal would scroll (the scroll region's bottom row, the
//     screen's last row) is never written plainly: it is written one cell
//     to its left and pushed into place by an insert, or left alone.
//
// Its cost follows what changed, not the window's size: it looks only at the
// rows the screen changed since the version it drew
// (Screen::ForEachRowChangedSince), passes over one whose version
// (Screen::rowVersion) it has drawn without a look at its cells, weighs a
// shift without building the shifted row, and a scroll moves no cells in its
// record of the terminal.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/capabilities.h"
#include "console/screen/controls.h"
#include "console/screen/cursor_moves.h"
#include "console/screen/cursor_shapes.h"
#include "console/screen/screen.h"

namespace morvel::console {

class Renderer {
 public:
  // `caps` must outlive the renderer. `windowRows` is how many rows the
  // terminal's window has, when it is taller than the screen (past the
  // screen's bound); the end gives its scroll region back over all of them.
  Renderer(int rows, int columns, const TerminalCapabilities& caps, int windowRows = 0);

  // Forgets everything it believed the terminal shows, and its size: the
  // next update sets the terminal's modes again and draws every row. After
  // a resize, and when the program comes back from a stop.
  void Reset(int rows, int columns, int windowRows = 0);

  // What to send so that the terminal shows `screen`; `bells` rings follow.
  std::string Update(const Screen& screen, int bells);

  // The bytes that put the terminal back: plain attributes, the label row
  // taken off the screen, no scroll region (the whole window scrolls), the
  // cursor at the start of the row after the program's text
  // (Screen::RowAfterText: where the output left it, when that is a row's
  // start; else below it, and below an answer line being edited), so that
  // whatever the shell writes after a signal starts a row of its own, the
  // normal shape, visible. Written on every
  // way out and at a stop; the next update after a stop draws the label row
  // again.
  std::string RestoreSequence() const;

 private:
  void SetStyle(CellStyle style);
  void WriteCell(int row, int column, const Cell& cell);
  // Moves the cursor; with `forWrite` the move may rely on the terminal's
  // pending wrap, since a character follows at once.
  void MoveTo(int row, int column, bool forWrite);
  std::string Move(int row, int column) const;
  // Writing again the cells a row shows, as a move to the right.
  class ShownRow;
  bool SameMargins(int a, int b) const;
  std::string ShiftSequence(int shift) const;
  int ShiftSequenceSize(int shift) const;
  // What a cell that a shift of `shift` cells at `column` opens shows.
  Cell Opened(int shift, int column) const;
  // Brings terminal row `row` to `want`, which the screen's row of version
  // `version` holds.
  void SyncRow(const Cell* want, std::uint64_t version, int row);
  // Whether writing the last cell of `row` would scroll the terminal: on one
  // that wraps at once, at the bottom of the scroll region or the screen.
  bool ScrollsWhenWritten(int row) const;
  void WriteLastCellByInsert(const Cell* want, int row);
  void TryShift(const Cell* want, int row);
  // The cost of plain writes over terminal row `row` once shifted by
  // `shift` cells at column `first`, all alike from column `tail` on.
  int ShiftedCost(const Cell* want, int row, int first, int shift, int tail) const;
  void Scroll(int count);
  // Erases a row a scroll brought in, where its blanks are wanted.
  void EraseScrolledIn(const Cell* want, int row);
  void Start();
  std::size_t RowStart(int row) const {
    return static_cast<std::size_t>(order_[static_cast<std::size_t>(row)]) *
           static_cast<std::size_t>(columns_);
  }
  Cell* Shown(int row) { return &shown_[RowStart(row)]; }
  const Cell* Shown(int row) const { return &shown_[RowStart(row)]; }
  // Whether terminal row `row` shows the screen's row of version `version`.
  bool Synced(int row, std::uint64_t version) const {
    return synced_[static_cast<std::size_t>(row)] == version;
  }

  const TerminalControls& controls() const { return moves_.controls(); }

  const TerminalCapabilities& caps_;
  CursorMoves moves_;
  CursorShapes shapes_;
  // What an erase leaves: a blank, or an unknown cell without background
  // colour erase.
  Cell erased_;
  std::string textStyle_;
  std::string labelStyle_;
  int rows_ = 0;
  int columns_ = 0;
  int windowRows_ = 0;
  // Rows under the scroll region (the text area), or 0 when there is none.
  int regionRows_ = 0;
  std::vector<Cell> shown_;
  // Where each terminal row's cells are kept in shown_: a scroll reorders
  // the rows, not their cells.
  std::vector<int> order_;
  // The version of the screen's row that each terminal row shows, 0 where
  // none is known to.
  std::vector<std::uint64_t> synced_;
  // Rows a scroll brought in that are yet to be erased (see Scroll).
  std::vector<bool> scrolledIn_;
  // The screen's version at the last update: every row changed up to it is
  // drawn.
  std::uint64_t drawn_ = 0;
  // The rows to look at in an update, from the top; kept to be filled again.
  std::vector<int> changedRows_;
  std::string out_;

  bool started_ = false;
  bool positionKnown_ = false;
  bool styleKnown_ = false;
  CellStyle style_ = CellStyle::Text;
  int row_ = 0;
  int column_ = 0;
  int rowAfterText_ = 0;   // the screen's, at the last update
  bool pending_ = false;   // the last column was written; the terminal waits to wrap
  bool wrapNext_ = false;  // a move was left to the pending wrap
  bool labelRowShown_ = false;
  std::uint64_t clears_ = 0;
  std::uint64_t scrolls_ = 0;
};

}  // namespace morvel::console
