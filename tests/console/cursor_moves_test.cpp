// The one model of cursor moves: the shortest way, the first weighed of
// equal ones, and the ways a renderer trusts from where the cursor stands.

#include "console/screen/cursor_moves.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel::console {
namespace {

TerminalCapabilities Caps(bool counted) {
  TerminalCapabilities caps;
  caps.carriageReturn = "\r";
  caps.cursorAddress = "\x1b[%i%p1%d;%p2%dH";
  caps.columnAddress = "\x1b[%i%p1%dG";
  caps.rightOne = "\x1b[C";
  caps.leftOne = "\b";
  caps.upOne = "\x1b[A";
  caps.downOne = "\n";
  if (counted) {
    caps.right = "\x1b[%p1%dC";
    caps.left = "\x1b[%p1%dD";
    caps.up = "\x1b[%p1%dA";
    caps.down = "\x1b[%p1%dB";
  }
  return caps;
}

// The row's cells from column 3 on, as a renderer that knows them offers.
class Cells final : public CellRewriter {
 public:
  bool Rewrite(int from, int to, std::string& out) const override {
    for (int c = from; c < to; ++c) out += static_cast<char>('a' + c - 3);
    return true;
  }
};

TEST(CursorMoves, TakesTheShortestWayAlongARow) {
  const TerminalCapabilities caps = Caps(true);
  const CursorMoves moves(caps);
  const Cells cells;
  const struct {
    int from, to;
    const CellRewriter* rewriter;
    const char* move;
  } cases[] = {
      {5, 5, nullptr, ""},        {1, 0, nullptr, "\b"},
      {3, 8, nullptr, "\x1b[9G"},  // as long as "\x1b[5C": the column, weighed first
      {3, 5, &cells, "ab"},        // the cells written again
      {3, 8, &cells, "\x1b[9G"},  {40, 2, nullptr, "\x1b[3G"},
  };
  for (const auto& c : cases) {
    ShortestMove best;
    moves.AlongRow("", c.from, c.to, c.rewriter, best);
    ASSERT_TRUE(best.found());
    EXPECT_EQ(best.bytes(), c.move) << c.from << " to " << c.to;
  }
}

TEST(CursorMoves, FromAPendingWrapOnlyAfterACarriageReturn) {
  const TerminalCapabilities caps = Caps(true);
  const CursorMoves moves(caps);
  ShortestMove best;
  moves.FromPlace("\n", true, 9, /*pending=*/true, 9, "\r", nullptr, best);
  EXPECT_EQ(best.bytes(), "\r\n\x1b[9C");
  ShortestMove unpended;
  moves.FromPlace("\n", true, 9, /*pending=*/false, 9, "\r", nullptr, unpended);
  EXPECT_EQ(unpended.bytes(), "\n");
}

// Where no step reaches the column, the column address does, after the rows'
// move: the move to another row is never dropped.
TEST(CursorMoves, KeepsTheRowsMoveWhenOnlyTheColumnAddressReaches) {
  const TerminalCapabilities caps = Caps(false);
  const CursorMoves moves(caps);
  ShortestMove best;
  moves.FromPlace("\n\n", false, 3, false, 20, "\r", nullptr, best);
  EXPECT_EQ(best.bytes(), "\r\n\n\x1b[21G");
  std::string rows;
  EXPECT_FALSE(moves.AppendRows(-6, rows)) << "five steps up or more: no way";
  EXPECT_TRUE(moves.AppendRows(-2, rows));
  EXPECT_EQ(rows, "\x1b[A\x1b[A");
}

}  // namespace
}  // namespace morvel::console
