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

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen.h"

namespace morvel::console {

// The bytes that show `shape` on a terminal of type `terminalType`.
std::string_view CursorShapeSequence(std::string_view terminalType, CursorShape shape);
// The bytes that give the terminal its own cursor shape back.
std::string_view DefaultCursorSequence(std::string_view terminalType);

class Renderer {
 public:
  Renderer(int rows, int columns, std::string terminalType);

  // What to send so that the terminal shows `screen`; `bell` rings after it.
  std::string Update(const Screen& screen, bool bell);

  // The bytes that put the terminal back: plain attributes, no scroll region,
  // the cursor where the output left it, the normal shape, visible.
  std::string RestoreSequence() const;

 private:
  void SetStyle(CellStyle style);
  void WriteCell(int row, int column, const Cell& cell);
  // Moves the cursor; with `forWrite` the move may rely on the terminal's
  // pending wrap, since a character follows at once.
  void MoveTo(int row, int column, bool forWrite);
  std::string Move(int row, int column) const;
  bool WriteThrough(int row, int from, int to, std::string& out) const;
  void SyncRow(const Cell* want, int row);
  void TryShift(const Cell* want, int row);
  void Scroll(int count);
  Cell* Shown(int row) { return &shown_[static_cast<std::size_t>(row * columns_)]; }
  const Cell* Shown(int row) const { return &shown_[static_cast<std::size_t>(row * columns_)]; }

  int rows_;
  int columns_;
  std::string terminalType_;
  std::vector<Cell> shown_;
  std::string out_;

  bool started_ = false;
  bool styleKnown_ = false;
  CellStyle style_ = CellStyle::Text;
  int row_ = 0;
  int column_ = 0;
  bool pending_ = false;   // the last column was written; the terminal waits to wrap
  bool wrapNext_ = false;  // a move was left to the pending wrap
  CursorShape shape_ = CursorShape::Overwrite;
  bool shapeSent_ = false;
  std::uint64_t clears_ = 0;
  std::uint64_t scrolls_ = 0;
};

}  // namespace morvel::console
