/*
 * Builds each candidate move as a string of bytes and leaves the shortest in the caller's
 * ShortestMove. FromPlace prepares up to two prefixes, and AlongRow completes each with the ways
 * along the row. The cursor's position is not recorded here, so callers must track it.
 */
#include "console/screen/cursor_moves.h"

namespace morvel::console {

CursorMoves::CursorMoves(const TerminalCapabilities& caps) : caps_(caps), controls_(caps) {}

bool CursorMoves::AppendRows(int rows, std::string& out) const {
  if (rows == 0) return true;
  if (rows > 0) return AppendSteps(controls_.down, caps_.downOne, rows, out);
  return AppendSteps(controls_.up, caps_.upOne, -rows, out);
}

bool CursorMoves::AppendColumns(int columns, std::string& out) const {
  if (columns == 0) return true;
  if (columns > 0) return AppendSteps(controls_.right, caps_.rightOne, columns, out);
  return AppendSteps(controls_.left, caps_.leftOne, -columns, out);
}

void CursorMoves::AlongRow(std::string_view prefix, int from, int to, const CellRewriter* rewriter,
                           ShortestMove& best) const {
  std::string move(prefix);
  if (from == to) {
    best.Weigh(move);
    return;
  }
  if (!controls_.column.empty()) best.Weigh(move + controls_.column(to));
  if (AppendColumns(to - from, move)) best.Weigh(move);
  if (rewriter != nullptr && to > from) {
    // AppendColumns may have added its steps to the string, so it starts from the prefix again.
    move.assign(prefix);
    if (rewriter->Rewrite(from, to, move)) best.Weigh(move);
  }
}

void CursorMoves::FromPlace(std::string_view vertical, bool verticalKeepsColumn, int from,
                            bool pending, int to, std::string_view carriageReturn,
                            const CellRewriter* rewriter, ShortestMove& best) const {
  if (verticalKeepsColumn && !pending) AlongRow(vertical, from, to, rewriter, best);
  if (!carriageReturn.empty()) {
    std::string start(carriageReturn);
    start += vertical;
    // The return precedes the vertical move, so one that itself lands in column 0 is still right:
    // from 5 to 7 is weighed as 0 to 7.
    AlongRow(start, 0, to, rewriter, best);
  }
}

}  // namespace morvel::console
