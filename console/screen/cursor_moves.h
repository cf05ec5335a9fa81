#pragma once

// What a cursor move costs on a terminal, and the shortest way to make it:
// the one model of moves that both renderers draw with. A move is the bytes
// that take the cursor there, and its cost is their number. Where the cursor
// stands is known to the renderer, which asks for the ways it trusts:
//   - along a row, from a column to another: nothing when it is there, the
//     column address, counted or repeated steps, or the cells between written
//     again (which only the renderer, knowing what they show, can offer);
//   - from a known place to another row: a vertical move then one along the
//     row, from where the cursor stands or, after a carriage return, from the
//     row's start (the only start from a pending wrap);
//   - the absolute address, where the terminal has one.
// Of equal costs the first way weighed is kept, in that order, so that the
// same screen always gives the same bytes.

#include <string>
#include <string_view>

#include "console/screen/capabilities.h"
#include "console/screen/controls.h"

namespace morvel::console {

// The shortest of the moves weighed so far.
class ShortestMove {
 public:
  void Weigh(std::string_view move) {
    if (found_ && move.size() >= best_.size()) return;
    best_.assign(move);
    found_ = true;
  }
  bool found() const { return found_; }
  const std::string& bytes() const { return best_; }

 private:
  std::string best_;
  bool found_ = false;
};

// Writes into `out` the cells of the cursor's row from column `from` up to
// `to`, as the terminal shows them, so that writing them moves the cursor
// right; false when they cannot be written so (their look is not known, or
// it would cost more than any other move).
class CellRewriter {
 public:
  virtual bool Rewrite(int from, int to, std::string& out) const = 0;

 protected:
  ~CellRewriter() = default;
};

class CursorMoves {
 public:
  // `caps` must outlive it.
  explicit CursorMoves(const TerminalCapabilities& caps);

  const TerminalControls& controls() const { return controls_; }

  // `rows` down (above 0) or up appended to `out`, keeping the column; false
  // when the terminal has no such move.
  bool AppendRows(int rows, std::string& out) const;
  // `columns` right (above 0) or left appended to `out`.
  bool AppendColumns(int columns, std::string& out) const;

  // Weighs every way along a row from column `from` to `to`, each after
  // `prefix` (the moves that brought the cursor to the row).
  void AlongRow(std::string_view prefix, int from, int to, const CellRewriter* rewriter,
                ShortestMove& best) const;

  // Weighs the moves from a known place to column `to` of a row that
  // `vertical` reaches: along the row from column `from`, only when the
  // vertical move keeps the column and no wrap is pending; then after
  // `carriageReturn` from the row's start, when the caller trusts one there
  // (from a pending wrap, the only start).
  void FromPlace(std::string_view vertical, bool verticalKeepsColumn, int from, bool pending,
                 int to, std::string_view carriageReturn, const CellRewriter* rewriter,
                 ShortestMove& best) const;

 private:
  const TerminalCapabilities& caps_;
  TerminalControls controls_;
};

}  // namespace morvel::console
