// The snapshot is how the soak learns what the program means the terminal to
// show, so a snapshot that reads back differently would hide faults or
// invent them.

#include "model_snapshot.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen/screen.h"

namespace morvel::soak {
namespace {

using console::Cell;
using console::CellStyle;
using console::CursorShape;
using console::Screen;

void ExpectSame(const Screen& screen, const ModelSnapshot& s) {
  ASSERT_EQ(s.rows, screen.rows());
  ASSERT_EQ(s.columns, screen.columns());
  EXPECT_EQ(s.cursorRow, screen.cursorRow());
  EXPECT_EQ(s.cursorColumn, screen.cursorColumn());
  EXPECT_EQ(s.labelRow, screen.labelRowShown());
  EXPECT_EQ(s.insertShape, screen.cursorShape() == CursorShape::Insert);
  for (int r = 0; r < screen.rows(); ++r) {
    for (int c = 0; c < screen.columns(); ++c) {
      ASSERT_EQ(s.At(r, c), screen.at(r, c).ch) << r << "," << c;
      ASSERT_EQ(s.LabelStyleAt(r, c), screen.at(r, c).style == CellStyle::Label) << r << "," << c;
    }
  }
}

// Every byte value, the label row, insert mode, and the stream read back in
// pieces that cut lines and hex pairs apart.
TEST(ModelSnapshot, ReadsBackWhatWasEncodedWhateverThePieces) {
  Screen screen({6, 16});
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  screen.Write(everyByte.substr(0, 64));
  screen.ToggleLabelRow();
  screen.BeginAnswerLine();
  screen.ShowAnswerLine(everyByte.substr(200), 3, CursorShape::Insert);
  const std::string encoded = EncodeSnapshot(screen, 7);

  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, encoded.size()}) {
    SnapshotStream stream;
    for (std::size_t i = 0; i < encoded.size(); i += piece) stream.Feed(encoded.substr(i, piece));
    ASSERT_TRUE(stream.Error().empty()) << stream.Error();
    ASSERT_TRUE(stream.Latest()) << "piece " << piece;
    EXPECT_EQ(stream.Latest()->sequence, 7u);
    ExpectSame(screen, *stream.Latest());
  }
}

// A wrap pending after the last column: the model's cursor column is the
// width, and the terminal shows it in the last column.
TEST(ModelSnapshot, KeepsAPendingWrap) {
  Screen screen({5, 20});
  screen.Write(std::string(20, 'x'));
  SnapshotStream stream;
  stream.Feed(EncodeSnapshot(screen, 1));
  ASSERT_TRUE(stream.Latest());
  EXPECT_EQ(stream.Latest()->cursorColumn, 20);
  EXPECT_EQ(stream.Latest()->ShownCursorColumn(), 19);
}

TEST(ModelSnapshot, LatestIsTheLastCompleteOne) {
  Screen screen({5, 20});
  SnapshotStream stream;
  stream.Feed(EncodeSnapshot(screen, 1));
  screen.Write("second");
  const std::string second = EncodeSnapshot(screen, 2);
  stream.Feed(second.substr(0, second.size() - 2));
  EXPECT_EQ(stream.Latest()->sequence, 1u) << "a snapshot still on its way counts for nothing";
  stream.Feed(second.substr(second.size() - 2));
  EXPECT_EQ(stream.Latest()->sequence, 2u);
  EXPECT_EQ(stream.Count(), 2u);
  EXPECT_EQ(stream.Latest()->TextBeforeCursor(), "second");
}

// A damaged stream is reported, and nothing read after the damage is taken
// for the model.
TEST(ModelSnapshot, DamagedStreamIsAnErrorNotAModel) {
  Screen screen({5, 20});
  const std::string good = EncodeSnapshot(screen, 1);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a row too short", "snapshot 2 2 2 0 0 0 0\n00 00\n0000 00\nend\n"},
      {"a cursor off the screen", "snapshot 2 2 2 5 0 0 0\n0000 00\n0000 00\nend\n"},
      {"not hex", "snapshot 2 2 2 0 0 0 0\n00zz 00\n0000 00\nend\n"},
      {"a row too many", "snapshot 2 1 2 0 0 0 0\n0000 00\n0000 00\nend\n"},
      {"no header", "0000 00\nend\n"},
  };
  for (const auto& c : cases) {
    SnapshotStream stream;
    stream.Feed(good);
    stream.Feed(c.bytes);
    stream.Feed(EncodeSnapshot(screen, 3));
    EXPECT_FALSE(stream.Error().empty()) << c.name;
    EXPECT_EQ(stream.Latest()->sequence, 1u) << c.name;
  }
}

}  // namespace
}  // namespace morvel::soak
