// The console rules as the screen model applies them, without a terminal.

#include "console/screen/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel::console {
namespace {

std::string RowText(const Screen& s, int row) {
  std::string text;
  for (int c = 0; c < s.columns(); ++c) text += static_cast<char>(s.at(row, c).ch);
  return text;
}

// A 10-column screen with a text area of three rows.
Screen Small() { return Screen(ScreenSize{4, 10}); }

TEST(ScreenFitCheck, LineEndOnlyWhenTheItemDoesNotFit) {
  struct Case {
    int column;          // where the cursor stands before the item (0-based)
    std::size_t length;  // of the item
    bool lineEndFirst;
  };
  const Case cases[] = {
      {0, 25, false},                 // at column 1 anything goes, and wraps
      {3, 7, false},                  // exactly fills the rest of the row
      {3, 8, true},                   // one too many
      {9, 1, false},                  // the last column
      {9, 2, true},   {10, 1, true},  // a wrap is pending: nothing is left on the line
      {10, 0, false},                 // an empty item always fits
      {5, 0, false},
  };
  for (const Case& c : cases) {
    Screen s = Small();
    s.Write(std::string(static_cast<std::size_t>(c.column), '.'));
    EXPECT_EQ(s.Fits(c.length), !c.lineEndFirst)
        << "column " << c.column << ", length " << c.length;
    s.WriteItem(std::string(c.length, 'x'));
    if (c.length == 0 || c.column == 10) continue;  // nothing shows where it began
    const int row = c.lineEndFirst ? 1 : 0;
    const int column = c.lineEndFirst ? 0 : c.column;
    EXPECT_EQ(s.at(row, column).ch, 'x') << "column " << c.column << ", length " << c.length;
  }
}

TEST(ScreenWrap, DeferredWrapAndLineEndTakeOneRow) {
  Screen s = Small();
  s.Write("0123456789");
  EXPECT_TRUE(s.wrapPending());
  EXPECT_EQ(s.cursorRow(), 0);
  s.LineEnd();
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorColumn(), 0);

  s.Write("abcdefghij");
  s.Write("k");  // only now does the cursor move on
  EXPECT_EQ(RowText(s, 1), "abcdefghij");
  EXPECT_EQ(RowText(s, 2), "k         ");
  EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(ScreenScroll, TextAreaScrollsAndTheLastRowStays) {
  Screen s = Small();
  s.ToggleLabelRow();
  const std::string label = RowText(s, 3);
  for (const char* line : {"one", "two", "three", "four"}) {
    s.Write(line);
    s.LineEnd();
  }
  EXPECT_EQ(RowText(s, 0), "three     ");
  EXPECT_EQ(RowText(s, 1), "four      ");
  EXPECT_EQ(RowText(s, 2), std::string(10, ' '));
  EXPECT_EQ(RowText(s, 3), label);
  EXPECT_EQ(s.scrolls(), 2u);
  EXPECT_EQ(s.cursorRow(), 2);
}

TEST(ScreenClear, BlanksEverythingAndHomesTheCursor) {
  Screen s = Small();
  s.Write("abcdefghijklmnop");
  s.Clear();
  for (int r = 0; r < s.rows(); ++r) EXPECT_EQ(RowText(s, r), std::string(10, ' '));
  EXPECT_EQ(s.cursorRow(), 0);
  EXPECT_EQ(s.cursorColumn(), 0);
}

TEST(ScreenAnswerLine, GrowsOverRowsScrollingAndKeepsTheRowsAbove) {
  Screen s = Small();
  s.Write("top");
  s.LineEnd();
  s.Write("Q? ");
  s.BeginAnswerLine();
  s.ShowAnswerLine("abcdefghijklmnop", 16, CursorShape::Overwrite);  // 3 + 16 fills two rows
  EXPECT_EQ(RowText(s, 0), "top       ");
  EXPECT_EQ(RowText(s, 1), "Q? abcdefg");
  EXPECT_EQ(RowText(s, 2), "hijklmnop ");
  s.ShowAnswerLine("abcdefghijklmnopq", 17, CursorShape::Overwrite);  // exactly fills row 2
  EXPECT_EQ(s.scrolls(), 1u) << "the cursor behind a full row stands on the next one";
  EXPECT_EQ(RowText(s, 0), "Q? abcdefg");
  EXPECT_EQ(s.cursorRow(), 2);
  EXPECT_EQ(s.cursorColumn(), 0);
  EXPECT_EQ(RowText(s, 2), std::string(10, ' '));
  EXPECT_EQ(RowText(s, 1), "hijklmnopq");

  // Shrinking blanks what the line no longer covers; the cursor follows.
  s.ShowAnswerLine("abc", 1, CursorShape::Insert);
  EXPECT_EQ(RowText(s, 0), "Q? abc    ");
  EXPECT_EQ(RowText(s, 1), std::string(10, ' '));
  EXPECT_EQ(s.cursorColumn(), 4);
  EXPECT_EQ(s.cursorShape(), CursorShape::Insert);
  {
    Screen broken = s;  // output that follows the line, as the break report does
    broken.Write("*Break*");
    EXPECT_EQ(RowText(broken, 0), "Q? a*Break");
    EXPECT_EQ(broken.cursorShape(), CursorShape::Overwrite);
  }

  // Enter: the row below the cursor's, and the normal shape again.
  s.EndAnswerLine();
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorColumn(), 0);
  EXPECT_EQ(s.cursorShape(), CursorShape::Overwrite);
}

TEST(ScreenAnswerLine, EnterOnTheBottomRowScrolls) {
  Screen s = Small();
  s.Write("a");
  s.LineEnd();
  s.LineEnd();
  s.Write("? ");
  s.BeginAnswerLine();
  s.ShowAnswerLine("42", 2, CursorShape::Overwrite);
  s.EndAnswerLine();
  EXPECT_EQ(s.scrolls(), 1u);
  EXPECT_EQ(RowText(s, 1), "? 42      ");
  EXPECT_EQ(s.cursorRow(), 2);
}

TEST(ScreenAnswerLine, AfterAPendingWrapTheLineStartsOnTheNextRow) {
  Screen s = Small();
  s.Write("question? ");  // fills the row exactly
  s.BeginAnswerLine();
  s.ShowAnswerLine("", 0, CursorShape::Overwrite);
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorColumn(), 0);
  s.ShowAnswerLine("x", 1, CursorShape::Overwrite);
  EXPECT_EQ(RowText(s, 0), "question? ");
  EXPECT_EQ(RowText(s, 1), "x         ");
}

TEST(ScreenAnswerLine, TallerThanTheTextAreaTheViewFollowsTheCursor) {
  Screen s(ScreenSize{3, 4});  // a text area of two rows of four
  s.Write("? ");
  s.BeginAnswerLine();
  const std::string line = "abcdefghijklm";  // with "? " four rows
  s.ShowAnswerLine(line, line.size(), CursorShape::Overwrite);
  EXPECT_EQ(RowText(s, 0), "ghij");
  EXPECT_EQ(RowText(s, 1), "klm ");
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorColumn(), 3);
  EXPECT_EQ(RowText(s, 2), "    ");

  s.ShowAnswerLine(line, 0, CursorShape::Overwrite);  // Home
  EXPECT_EQ(RowText(s, 0), "? ab");
  EXPECT_EQ(RowText(s, 1), "cdef");
  EXPECT_EQ(s.cursorRow(), 0);
  EXPECT_EQ(s.cursorColumn(), 2);

  s.ShowAnswerLine("", 0, CursorShape::Overwrite);  // Esc
  EXPECT_EQ(RowText(s, 0), "?   ");
  EXPECT_EQ(RowText(s, 1), "    ");
}

TEST(ScreenLabelRow, ToggledOnTheLastRowWithNumbersAndEmptyFields) {
  Screen s(ScreenSize{25, 80});
  EXPECT_EQ(RowText(s, 24), std::string(80, ' '));
  s.ToggleLabelRow();
  const std::string row = RowText(s, 24);
  EXPECT_EQ(row.substr(0, 8), "1       ");
  EXPECT_EQ(row.substr(72, 8), "10      ");
  EXPECT_EQ(s.at(24, 1).style, CellStyle::Label);
  EXPECT_EQ(s.at(24, 7).style, CellStyle::Text);
  s.Clear();  // the state lasts the whole run
  EXPECT_EQ(RowText(s, 24), row);
  s.ToggleLabelRow();
  EXPECT_EQ(RowText(s, 24), std::string(80, ' '));
  EXPECT_EQ(s.at(24, 1).style, CellStyle::Text);
}

TEST(ScreenLabelRow, FitsNarrowScreens) {
  for (int columns : {1, 5, 9, 10, 33}) {
    const std::vector<Cell> cells = LabelRowCells(columns);
    EXPECT_EQ(cells.size(), static_cast<std::size_t>(columns));
    EXPECT_EQ(cells[0].ch, '1');
  }
}

TEST(ScreenSizeLimits, DegenerateSizesStayUsable) {
  Screen s(ScreenSize{0, 0});
  EXPECT_GE(s.rows(), 2);
  EXPECT_GE(s.columns(), 1);
  s.WriteItem("abc");
  s.LineEnd();
  s.BeginAnswerLine();
  s.ShowAnswerLine("xyz", 1, CursorShape::Overwrite);
  s.EndAnswerLine();
  EXPECT_LT(s.cursorRow(), s.textRows());
}

}  // namespace
}  // namespace morvel::console

namespace morvel::console {
namespace {

std::vector<std::string> Rows(const Screen& s) {
  std::vector<std::string> rows;
  for (int r = 0; r < s.rows(); ++r) {
    std::string text = RowText(s, r);
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

// A screen laid out again at a new size keeps the latest rows that fit, cut
// at the new width, lays the answer line over the rows it needs at that
// width, and keeps the label row on the last row.
TEST(ScreenResize, LaysTheScreenOutAgainAtTheNewSize) {
  struct Case {
    const char* name;
    ScreenSize to;
    std::vector<std::string> rows;
    int cursorRow;
    int cursorColumn;
  };
  const Case cases[] = {
      {"narrower: the question is cut, the line takes three rows",
       {6, 8},
       {"first", "second", "Q? 12345", "67890abc", "def", "1 2 3 4"},
       3,
       2},
      {"wider: the line fits its first row",
       {6, 20},
       {"first", "second", "Q? 1234567890abcdef", "", "", "1 2 3 4 5 6 7 8 9 10"},
       2,
       10},
      {"shorter: the oldest rows give way",
       {4, 10},
       {"second", "Q? 1234567", "890abcdef", "1 2 3 4 5"},
       2,
       0},
      {"a text area of one row follows the cursor", {2, 10}, {"890abcdef", "1 2 3 4 5"}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s(ScreenSize{6, 10});
    s.ToggleLabelRow();
    s.Write("first");
    s.LineEnd();
    s.Write("second");
    s.LineEnd();
    s.Write("Q? ");
    s.BeginAnswerLine();
    s.ShowAnswerLine("1234567890abcdef", 7, CursorShape::Insert);
    const std::uint64_t clears = s.clears();

    s.Resize(c.to);
    EXPECT_EQ(s.rows(), c.to.rows);
    EXPECT_EQ(s.columns(), c.to.columns);
    EXPECT_EQ(Rows(s), c.rows);
    EXPECT_EQ(s.cursorRow(), c.cursorRow);
    EXPECT_EQ(s.cursorColumn(), c.cursorColumn);
    EXPECT_EQ(s.cursorShape(), CursorShape::Insert);
    EXPECT_GT(s.clears(), clears) << "the terminal is drawn again from nothing";

    // Editing goes on at the new size, right behind the last character.
    s.ShowAnswerLine("1234567890abcdefg", 17, CursorShape::Overwrite);
    const int behind = s.cursorColumn() == 0 ? s.cursorRow() - 1 : s.cursorRow();
    const int column = s.cursorColumn() == 0 ? s.columns() - 1 : s.cursorColumn() - 1;
    if (behind >= 0) {
      EXPECT_EQ(s.at(behind, column).ch, 'g');
    }
  }
}

TEST(ScreenResize, AwayAndBackKeepsWhatFitsBothAndTheSameSizeChangesNothing) {
  Screen s(ScreenSize{6, 10});
  s.Write("one");
  s.LineEnd();
  s.Write("Q? ");
  s.BeginAnswerLine();
  s.ShowAnswerLine("abcdefghij", 10, CursorShape::Overwrite);
  const std::vector<std::string> before = Rows(s);
  s.Resize(ScreenSize{6, 10});
  EXPECT_EQ(Rows(s), before);
  s.Resize(ScreenSize{5, 10});
  s.Resize(ScreenSize{6, 10});
  EXPECT_EQ(Rows(s), before);
  EXPECT_EQ(s.cursorRow(), 2);
  EXPECT_EQ(s.cursorColumn(), 3);
}

TEST(ScreenResize, OutsideAnAnswerLineTheCursorRowIsTheLatest) {
  Screen s(ScreenSize{6, 20});
  for (const char* text : {"a", "b", "c", "d"}) {
    s.Write(text);
    s.LineEnd();
  }
  s.Write("Hit any key");
  s.Resize(ScreenSize{3, 5});
  EXPECT_EQ(Rows(s), (std::vector<std::string>{"d", "Hit a", ""}));
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorColumn(), 5) << "past the cut, a wrap is pending";
  s.Resize(ScreenSize{0, 5000});
  EXPECT_EQ(s.rows(), 2) << "sizes are clamped as at start";
  EXPECT_EQ(s.columns(), 1024);
}

}  // namespace
}  // namespace morvel::console
