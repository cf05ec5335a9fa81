// The parts of the harness that need no emulator: the comparison, the
// model's screen, and reading what tmux and xterm write out.

#include "screenshot.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "annotated_text.h"
#include "emulator_error.h"
#include "model_screenshot.h"
#include "screen_dump.h"
#include "sequence_boundary.h"
#include "xterm_capture.h"

namespace morvel::emulators {
namespace {

// The base picture the cases alter: two rows of four cells, "ab" at the top left, the rest blank
// in default colours, the cursor at 0,0. The expected messages rest on this, so 1,3 must stay a
// blank and the cell count 8.
Screenshot Blank() {
  Screenshot shot(2, 4);
  shot.At(0, 0).ch = U'a';
  shot.At(0, 1).ch = U'b';
  return shot;
}

// `change` is a plain function pointer, so the lambdas given for it can't capture. `says` is one
// fragment of the account, not the whole of it.
struct DiffCase {
  std::string name;
  void (*change)(Screenshot&);
  std::string says;  // empty: no difference
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const DiffCase& c, std::ostream* out) { *out << c.name; }

class DiffOf : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DiffOf, NamesWhatDiffersAndNothingElse) {
  Screenshot changed = Blank();
  GetParam().change(changed);
  // The unchanged picture goes first, so in each expected message the left value is the base's and
  // the right one the changed picture's.
  const std::string diff = Diff(Blank(), changed, "model", "tmux");
  // An empty `says` needs its own branch: searching for an empty string succeeds in any text, so
  // the check below would pass whatever Diff returned.
  if (GetParam().says.empty()) {
    EXPECT_EQ(diff, "");
  } else {
    EXPECT_NE(diff.find(GetParam().says), std::string::npos) << diff;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screenshots, DiffOf,
    ::testing::Values(DiffCase{"Same", [](Screenshot&) {}, ""},
                      DiffCase{"Glyph", [](Screenshot& s) { s.At(0, 1).ch = U'c'; },
                               "cell 0,1: glyph 'b' vs 'c'"},
                      DiffCase{"GlyphShowsBothRows", [](Screenshot& s) { s.At(0, 1).ch = U'c'; },
                               "model |ab  |\n    tmux  |ac  |"},
                      DiffCase{"ForegroundOfAGlyph", [](Screenshot& s) { s.At(0, 0).fg = 7; },
                               "cell 0,0: foreground default vs 7"},
                      // A blank shows no foreground, unless it is in reverse video.
                      DiffCase{"ForegroundOfABlank", [](Screenshot& s) { s.At(1, 3).fg = 7; }, ""},
                      DiffCase{"ForegroundOfAReverseBlank",
                               [](Screenshot& s) {
                                 // The same foreground as in the case before, which expects no
                                 // difference; reverse video makes it count, because the blank is
                                 // then drawn in that colour. Both attributes are expected in one
                                 // message for the cell.
                                 s.At(1, 3).fg = 7;
                                 s.At(1, 3).reverse = true;
                               },
                               "cell 1,3: foreground default vs 7; reverse off vs on"},
                      DiffCase{"BackgroundOfABlank", [](Screenshot& s) { s.At(1, 3).bg = 0; },
                               "cell 1,3: background default vs 0"},
                      DiffCase{"CursorPlace", [](Screenshot& s) { s.cursorColumn = 3; },
                               "cursor at 0,0 (model) vs 0,3 (tmux)"},
                      DiffCase{"CursorVisibility", [](Screenshot& s) { s.cursorVisible = false; },
                               "cursor visible (model) vs hidden (tmux)"},
                      DiffCase{"Size", [](Screenshot& s) { s = Screenshot(3, 4); },
                               "size 4x2 (model) vs 4x3 (tmux)"},
                      DiffCase{"ManyCells",
                               [](Screenshot& s) {
                                 // All 2 x 4 = 8 cells change, and the total counts them all, also
                                 // those not named one by one.
                                 for (Look& look : s.cells) look.bg = 4;
                               },
                               "8 cells differ (model vs tmux)"}),
    [](const auto& test) { return test.param.name; });

// Eight cells differ and are taken row by row: 0,0 to 0,3, then 1,0 and 1,1 make six that are
// named. 1,2 and 1,3 are left, hence "2 more".
TEST(Screenshots, DiffNamesTheFirstCellsOnlyAndCountsTheRest) {
  Screenshot changed = Blank();
  for (Look& look : changed.cells) look.bg = 0;
  const std::string diff = Diff(Blank(), changed);
  EXPECT_NE(diff.find("cell 1,1:"), std::string::npos) << diff;
  EXPECT_EQ(diff.find("cell 1,2:"), std::string::npos) << diff;
  EXPECT_NE(diff.find("... and 2 more"), std::string::npos) << diff;
}

// One legend serves both pictures. The cell 1,0 of `a` gives "default on 0" the key 'a'; the cell
// 1,2 of `b` has the same look and gets 'a' again, and the reverse cell after it takes the next
// letter. Row 0 has default looks throughout, so no key line follows it.
TEST(Screenshots, PictureKeysEachLookOnceAcrossScreens) {
  Screenshot a = Blank();
  a.At(1, 0).bg = 0;
  Screenshot b = Blank();
  b.At(1, 2).bg = 0;
  b.At(1, 3).reverse = true;
  LookLegend legend;
  EXPECT_EQ(Picture(a, legend), "0|ab  |\n1|    |\n  a...\ncursor 0,0, visible\n");
  EXPECT_EQ(Picture(b, legend), "0|ab  |\n1|    |\n  ..ab\ncursor 0,0, visible\n");
  // Must come after both pictures, since drawing them is what fills the legend.
  EXPECT_EQ(legend.Describe(), "a = default on 0; b = default on default, reverse");
}

// Three cells to a row: the first row is all style 0, the second all style 1. Byte 1 and byte 0xA0
// are there to be turned into Unicode glyphs, expected as U+263A and U+00A0.
soak::ModelSnapshot TwoRowModel() {
  soak::ModelSnapshot model;
  model.rows = 2;
  model.columns = 3;
  model.cells = {'a', 1, 0xA0, ' ', 'F', '1'};
  model.styles = {0, 0, 0, 1, 1, 1};
  model.cursorRow = 1;
  model.cursorColumn = 3;  // a wrap is pending
  return model;
}

// With the default styles, style 0 is expected as 7 on 0 and style 1 as 0 on 7. The model's cursor
// column 3 equals its width, so it has to come out as 2, the last valid column.
TEST(ModelScreenshots, GlyphsStylesAndThePendingWrapCursor) {
  const Screenshot shot = ScreenshotOfModel(TwoRowModel());
  EXPECT_EQ(shot.RowText(0), "a\u263A\u00A0");
  EXPECT_EQ(shot.At(0, 0), (Look{U'a', 7, 0, false}));
  EXPECT_EQ(shot.At(1, 1), (Look{U'F', 0, 7, false}));
  EXPECT_EQ(shot.cursorRow, 1);
  EXPECT_EQ(shot.cursorColumn, 2) << "the last column while the wrap is pending";
  EXPECT_TRUE(shot.cursorVisible);
}

TEST(ModelScreenshots, WithoutColoursTheLabelRowIsReverseVideo) {
  // Both styles now have default colours, so reverse video alone tells style 1 from style 0.
  const Screenshot shot = ScreenshotOfModel(TwoRowModel(), kMonochromeStyles);
  EXPECT_EQ(shot.At(0, 0), (Look{U'a', kDefaultColour, kDefaultColour, false}));
  EXPECT_EQ(shot.At(1, 2), (Look{U'1', kDefaultColour, kDefaultColour, true}));
}

// What tmux's capture-pane -e wrote for a screen: the attributes run on from
// row to row, and the erased end of a row is left out.
TEST(AnnotatedText, TmuxCaptureCarriesAttributesOverRows) {
  // The first row holds five cells: two plain, then 'r' and two blanks on background 1. That
  // background is still set when the second row starts, and 'x' is plain only because 49 comes
  // before it. Bold has no place in a Look and must leave no trace. 100 is the bright form of 40,
  // so 'z' is on 8. The last line break ends the third, empty row and starts no fourth.
  const auto rows = ReadAnnotatedRows(
      "he\x1b[41mr  \n"
      "\x1b[49mx\x1b[1m\x1b[38;5;208m\x1b[7my\x1b[27m\x1b[39m\x1b[100mz\n"
      "\n");
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(rows[0].size(), 5u);
  EXPECT_EQ(rows[0][1], (Look{U'e', kDefaultColour, kDefaultColour, false}));
  EXPECT_EQ(rows[0][4], (Look{U' ', kDefaultColour, 1, false}));
  ASSERT_EQ(rows[1].size(), 3u);
  EXPECT_EQ(rows[1][0], (Look{U'x', kDefaultColour, kDefaultColour, false}));
  EXPECT_EQ(rows[1][1], (Look{U'y', 208, kDefaultColour, true}));
  EXPECT_EQ(rows[1][2], (Look{U'z', kDefaultColour, 8, false}));
  EXPECT_TRUE(rows[2].empty());
}

TEST(AnnotatedText, SgrForms) {
  struct Row {
    std::string parameters;
    SgrPen after;
  };
  // Indexed colours are accepted with colons or semicolons. A direct colour must use up its three
  // values, so that the 44 after them still sets background 4. The bright forms add 8: 97 gives 15
  // and 101 gives 9. In the last row 5 stands alone and must not be taken for part of a colour.
  const std::vector<Row> rows = {
      {"", {}},
      {"0;37;40", {7, 0, false}},
      {"30;47;7", {0, 7, true}},
      {"38:5:17;48;5;231", {17, 231, false}},
      {"38;2;1;2;3;44", {kDirectColour, 4, false}},
      {"97;101", {15, 9, false}},
      {"1;4;5;22", {}},
  };
  for (const Row& row : rows) {
    // A fresh pen for each row, as Apply changes the pen it is called on and colours would
    // otherwise run on into the next row.
    SgrPen pen;
    pen.Apply(row.parameters);
    EXPECT_EQ(pen.fg, row.after.fg) << row.parameters;
    EXPECT_EQ(pen.bg, row.after.bg) << row.parameters;
    EXPECT_EQ(pen.reverse, row.after.reverse) << row.parameters;
  }
}

// xterm's print: a line-width sequence and a reset at every row, CR LF row
// ends, UTF-8, an SGR sequence before each cell that is not plain and none
// before a plain one, a form feed at the end; the erased end of a row is not
// there, and its background comes from the pixels.
TEST(XtermCapture, PrintCellsThenPixelBackgroundsPastEachRowsEnd) {
  const std::string print =
      "\x1b#5\x1b[0m\x1b[0;37;40mz\x1b[0;7m\xc3\xa9q\x1b[0m\r\n"
      "\x1b#5\x1b[0m\x1b[0m\r\n"
      "\f";
  // Row 0 answers entry 0 at every column, yet 'q' is expected on the default background: pixels
  // count only for cells the print leaves out.
  const auto pixels = [](int row, int column) -> unsigned {
    if (row == 0) return 0x005AC3;             // palette entry 0
    return column == 0 ? 0xFFA53C : 0x075AC3;  // the default background, then entry 7
  };
  const Screenshot shot = MergeXtermCapture(print, pixels, 2, 4);
  EXPECT_EQ(shot.At(0, 0), (Look{U'z', 7, 0, false}));
  EXPECT_EQ(shot.At(0, 1), (Look{U'\u00E9', kDefaultColour, kDefaultColour, true}));
  // No sequence stands before 'q', so it is plain, although the reverse video set for the cell
  // before it was not switched off.
  EXPECT_EQ(shot.At(0, 2), (Look{U'q', kDefaultColour, kDefaultColour, false}));
  EXPECT_EQ(shot.At(0, 3), (Look{U' ', kDefaultColour, 0, false}));
  EXPECT_EQ(shot.At(1, 0), (Look{U' ', kDefaultColour, kDefaultColour, false}));
  EXPECT_EQ(shot.At(1, 3), (Look{U' ', kDefaultColour, 7, false}));
}

// An entry's index is the red byte of its colour: 208 is 0xD0, hence d05ac3. The flag chooses
// which default is meant, true the foreground and false the background.
TEST(XtermCapture, ColoursXtermIsGivenNameTheirEntriesBack) {
  const std::string resources = XtermColourResources();
  EXPECT_NE(resources.find("XTerm*color208: #d05ac3\n"), std::string::npos);
  EXPECT_EQ(ColourOfXtermRgb(0xD05AC3, false), 208);
  EXPECT_EQ(ColourOfXtermRgb(0xFFA53C, false), kDefaultColour);
  EXPECT_EQ(ColourOfXtermRgb(0x00A53C, true), kDefaultColour);
  EXPECT_EQ(ColourOfXtermRgb(0x00A53C, false), kDirectColour) << "the foreground as a background";
  EXPECT_EQ(ColourOfXtermRgb(0x123456, false), kDirectColour);
}

TEST(SequenceBoundaries, OnlyBetweenWholeSequencesAndCharacters) {
  struct Row {
    std::vector<std::string> pieces;
    bool atBoundary;
  };
  // Pieces cut sequences and characters at awkward places, and the answer must depend on the
  // joined bytes alone. ESC and 7 are separate literals because 7 is a hex digit and would be read
  // into the \x1b escape.
  const std::vector<Row> rows = {
      {{"abc"}, true},
      {{"\x1b"}, false},
      {{"\x1b[1;", "2H"}, true},
      {{"\x1b[1;2"}, false},
      {{"\x1b]0;title"}, false},
      {{"\x1b]0;title\a"}, true},
      {{"\x1bP$q", "r\x1b"}, false},
      {{"\x1bP$qr\x1b\\"}, true},
      {{"\xc3"}, false},
      {{"\xc3", "\xa9"}, true},
      {{"\xe2\x98"}, false},
      {{"\x1b(", "B"}, true},
      {{"\x1b"
        "7"},
       true},
  };
  for (const Row& row : rows) {
    // One boundary takes all pieces of a row, as its state has to last from one Feed to the next.
    SequenceBoundary boundary;
    std::string all;
    for (const std::string& piece : row.pieces) {
      boundary.Feed(piece);
      all += piece;
    }
    // PrintToString escapes control bytes, so a failure message does not send raw sequences to the
    // terminal.
    EXPECT_EQ(boundary.AtBoundary(), row.atBoundary) << ::testing::PrintToString(all);
  }
}

// The one line in which the VTE host, the kitten and the console's agent
// send a screen: every cell, colours and reverse video, and the cursor.
TEST(ScreenDump, ReadsBackWhatWasWritten) {
  Screenshot shot(2, 3);
  shot.At(0, 0) = Look{U'a', 7, 0, false};
  shot.At(0, 2) = Look{U'\u263A', kDefaultColour, 1, true};
  shot.At(1, 1) = Look{U'\uFFFD', kDirectColour, 255, false};
  shot.cursorRow = 1;
  shot.cursorColumn = 2;
  shot.cursorVisible = false;
  const Screenshot read = ReadScreenDump(WriteScreenDump(shot), "test");
  EXPECT_EQ(Diff(shot, read), "");
  // Diff ignores the foreground of a plain blank, so the cells are compared exactly as well.
  EXPECT_EQ(read.cells, shot.cells);
}

TEST(ScreenDump, APartOrAnythingElseIsAnError) {
  Screenshot shot(2, 2);
  const std::string line = WriteScreenDump(shot);
  // In turn: a line cut short, one cell too many, a size of zero rows, another kind of line, and a
  // cell that is not a number.
  for (const std::string& bad :
       {line.substr(0, line.size() - 4), line + " 20,0,0,0", std::string("screen 0 2 0 0 1"),
        std::string("sync 0 0 1"), std::string("screen 1 1 0 0 1 zz,0,0,0")}) {
    EXPECT_THROW(ReadScreenDump(bad, "test"), EmulatorError) << bad;
  }
}

}  // namespace
}  // namespace morvel::emulators
