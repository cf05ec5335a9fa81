// The console rules as the screen model applies them, without a terminal.

#include "console/screen/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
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

  // Shrinking blanks what the line no longer covers, and the row it pushed
  // away comes back; the cursor follows.
  s.ShowAnswerLine("abc", 1, CursorShape::Insert);
  EXPECT_EQ(RowText(s, 0), "top       ");
  EXPECT_EQ(RowText(s, 1), "Q? abc    ");
  EXPECT_EQ(RowText(s, 2), std::string(10, ' '));
  EXPECT_EQ(s.cursorColumn(), 4);
  EXPECT_EQ(s.cursorShape(), CursorShape::Insert);
  {
    Screen broken = s;  // output that follows the line, as the break report does
    broken.Write("*Break*");
    EXPECT_EQ(RowText(broken, 1), "Q? a*Break");
    EXPECT_EQ(broken.cursorShape(), CursorShape::Overwrite);
  }

  // Enter: the row below the line's, and the normal shape again.
  s.EndAnswerLine();
  EXPECT_EQ(s.cursorRow(), 2);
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
  EXPECT_GE(s.rows(), 1);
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

TEST(ScreenResize, OutsideAnAnswerLineTheLatestLinesWrapAtTheNewWidth) {
  Screen s(ScreenSize{6, 20});
  for (const char* text : {"a", "b", "c", "d"}) {
    s.Write(text);
    s.LineEnd();
  }
  s.Write("Hit any key");
  s.Resize(ScreenSize{4, 5});
  EXPECT_EQ(Rows(s), (std::vector<std::string>{"Hit a", "ny ke", "y", ""}));
  EXPECT_EQ(s.cursorRow(), 2);
  EXPECT_EQ(s.cursorColumn(), 1);
  s.Resize(ScreenSize{6, 20});
  EXPECT_EQ(Rows(s), (std::vector<std::string>{"a", "b", "c", "d", "Hit any key", ""}));
  s.Resize(ScreenSize{0, 5000});
  EXPECT_EQ(s.rows(), 1) << "sizes are clamped as at start";
  EXPECT_EQ(s.columns(), Screen::kMaxColumns);
}

// What the calculator writes at the end of a pass, laid out on a screen of
// `columns`: nothing of it may be lost by a narrower window.
Screen ReportScreen(ScreenSize size) {
  Screen s(size);
  s.LineEnd();
  s.Write("PROBABILITY OF RECESSION");
  s.Write(" 49.36");
  s.WriteItem(" %, MODEL A");
  s.LineEnd();
  s.LineEnd();
  s.Write("PROBABILITY OF RECESSION");
  s.Write(" 23.45");
  s.WriteItem(" %, MODEL B, (BETTER THAN MODEL A)");
  s.LineEnd();
  s.LineEnd();
  s.WriteItem("DO AGAIN (Y/N)");
  s.WriteItem(" [ ");
  s.WriteItem("Y");
  s.WriteItem(" ] ");
  s.Write("? ");
  s.BeginAnswerLine();
  s.ShowAnswerLine("", 0, CursorShape::Overwrite);
  return s;
}

// The text of every row joined, blanks at row ends dropped: a line that a
// narrow screen wraps reads whole again.
std::string Joined(const Screen& s) {
  std::string all;
  for (int r = 0; r < s.textRows(); ++r) all += RowText(s, r);
  return all;
}

TEST(ScreenResize, NarrowerWrapsTheLinesAndWiderGivesTheScreenBack) {
  const ScreenSize wide{25, 80};
  Screen s = ReportScreen(wide);
  const std::vector<std::string> before = Rows(s);
  const int row = s.cursorRow();
  const int column = s.cursorColumn();
  for (const ScreenSize narrow : {ScreenSize{25, 30}, ScreenSize{25, 7}, ScreenSize{25, 1}}) {
    SCOPED_TRACE(narrow.columns);
    s.Resize(narrow);
    // What the program would have drawn at that width from the start.
    const Screen there = ReportScreen(narrow);
    EXPECT_EQ(Rows(s), Rows(there));
    EXPECT_EQ(s.cursorRow(), there.cursorRow());
    EXPECT_EQ(s.cursorColumn(), there.cursorColumn());
    const std::string all = Joined(s);
    if (narrow.columns >= 30) {
      // Each line starts a row of its own: the rows read the lines in turn.
      EXPECT_NE(all.find("PROBABILITY OF RECESSION 49.36 %, MODEL A"), std::string::npos) << all;
      EXPECT_NE(all.find("PROBABILITY OF RECESSION 23.45 %, MODEL B, (BETTER THAN MODEL A)"),
                std::string::npos)
          << all;
    }
    EXPECT_EQ(RowText(s, s.cursorRow()).substr(0, static_cast<std::size_t>(s.cursorColumn())),
              std::string("DO AGAIN (Y/N) [ Y ] ? ")
                  .substr(23 - static_cast<std::size_t>(s.cursorColumn())))
        << "the question stays with its answer line";
    s.Resize(wide);
    EXPECT_EQ(Rows(s), before);
    EXPECT_EQ(s.cursorRow(), row);
    EXPECT_EQ(s.cursorColumn(), column);
  }
}

TEST(ScreenResize, TheQuestionStaysWithItsAnswerAwayAndBack) {
  Screen s(ScreenSize{25, 80});
  s.WriteItem("ENTER 10 YEAR TREASURY BOND YIELD (%)");
  s.WriteItem(" [");
  s.WriteItem(" 4.95 ");
  s.WriteItem("] ");
  s.Write("? ");
  s.BeginAnswerLine();
  s.ShowAnswerLine("4.567", 5, CursorShape::Overwrite);
  const std::vector<std::string> before = Rows(s);
  s.Resize(ScreenSize{25, 40});
  // The fit check puts " 4.95 " on a row of its own at this width.
  EXPECT_EQ(Rows(s)[0], "ENTER 10 YEAR TREASURY BOND YIELD (%) [");
  EXPECT_EQ(Rows(s)[1], " 4.95 ] ? 4.567");
  s.Resize(ScreenSize{25, 80});
  EXPECT_EQ(Rows(s), before);
  EXPECT_EQ(Rows(s)[0], "ENTER 10 YEAR TREASURY BOND YIELD (%) [ 4.95 ] ? 4.567");
  s.ShowAnswerLine("4.5678", 6, CursorShape::Overwrite);
  EXPECT_EQ(Rows(s)[0], "ENTER 10 YEAR TREASURY BOND YIELD (%) [ 4.95 ] ? 4.5678");
}

// A question as the dialogue writes it: its items, then "? " and an answer.
void Ask(Screen& s, const std::string& question, const std::string& shownDefault,
         const std::string& answer, bool enter) {
  s.WriteItem(question);
  s.WriteItem(" [ ");
  s.WriteItem(shownDefault);
  s.WriteItem(" ] ");
  s.Write("? ");
  s.BeginAnswerLine();
  s.ShowAnswerLine(answer, answer.size(), CursorShape::Overwrite);
  if (enter) s.EndAnswerLine();
}

// Asked on a narrow screen, the questions are broken by the fit check; on a
// wider one they are whole again, ended or still being answered, as if they
// had been asked there.
TEST(ScreenResize, TheFitChecksBreaksAreMadeAgainAtEachWidth) {
  Screen s(ScreenSize{25, 45});
  Ask(s, "ENTER 3 MONTH TREASURY BILL YIELD (%)", "4.55", "5", true);
  Ask(s, "ENTER 10 YEAR TREASURY BOND YIELD (%)", "4.95", "4.5", false);
  EXPECT_EQ(Rows(s)[0], "ENTER 3 MONTH TREASURY BILL YIELD (%) [ 4.55");
  EXPECT_EQ(Rows(s)[1], " ] ? 5");
  EXPECT_EQ(Rows(s)[2], "ENTER 10 YEAR TREASURY BOND YIELD (%) [ 4.95");
  EXPECT_EQ(Rows(s)[3], " ] ? 4.5");
  s.Resize(ScreenSize{25, 80});
  EXPECT_EQ(Rows(s)[0], "ENTER 3 MONTH TREASURY BILL YIELD (%) [ 4.55 ] ? 5");
  EXPECT_EQ(Rows(s)[1], "ENTER 10 YEAR TREASURY BOND YIELD (%) [ 4.95 ] ? 4.5");
  EXPECT_EQ(Rows(s)[2], "");
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorColumn(), 52);
  // Typed on at the new width, and ended there.
  s.ShowAnswerLine("4.56", 4, CursorShape::Overwrite);
  s.EndAnswerLine();
  Ask(s, "ENTER FEDERAL FUND RATE (%)", "5", "", false);
  Screen asked(ScreenSize{25, 80});
  Ask(asked, "ENTER 3 MONTH TREASURY BILL YIELD (%)", "4.55", "5", true);
  Ask(asked, "ENTER 10 YEAR TREASURY BOND YIELD (%)", "4.95", "4.56", true);
  Ask(asked, "ENTER FEDERAL FUND RATE (%)", "5", "", false);
  EXPECT_EQ(Rows(s), Rows(asked));
  // And back: broken again where they were.
  s.Resize(ScreenSize{25, 45});
  EXPECT_EQ(Rows(s)[1], " ] ? 5");
  EXPECT_EQ(Rows(s)[3], " ] ? 4.56");
}

// Where the shell's text goes after a signal: a row's start, below the
// answer line's last row while one is edited, wherever its cursor stands.
TEST(ScreenRowAfterText, IsBelowTheTextAndTheWholeAnswer) {
  Screen s(ScreenSize{6, 10});
  EXPECT_EQ(s.RowAfterText(), 0);
  s.Write("Q? ");
  EXPECT_EQ(s.RowAfterText(), 1);
  s.BeginAnswerLine();
  s.ShowAnswerLine("1234567890abc", 0, CursorShape::Overwrite);  // rows 0 and 1
  EXPECT_EQ(s.RowAfterText(), 2);
  s.ShowAnswerLine("1234567", 7, CursorShape::Overwrite);  // the cursor on row 1's start
  EXPECT_EQ(s.RowAfterText(), 1);
  s.EndAnswerLine();
  EXPECT_EQ(s.RowAfterText(), 2);
  Screen one(ScreenSize{1, 10});
  one.Write("? 4");
  EXPECT_EQ(one.RowAfterText(), 1) << "past the last row";
}

// A row's version changes with its cells and travels with it in a scroll.
TEST(ScreenRowVersions, FollowTheRowsTheirCells) {
  Screen s(ScreenSize{4, 10});
  s.Write("a");
  s.LineEnd();
  s.Write("b");
  const std::uint64_t a = s.rowVersion(0);
  const std::uint64_t b = s.rowVersion(1);
  const std::uint64_t label = s.rowVersion(3);
  EXPECT_NE(a, b);
  s.LineEnd();
  s.Write("c");
  EXPECT_EQ(s.rowVersion(0), a) << "untouched";
  EXPECT_EQ(s.rowVersion(1), b);
  s.LineEnd();  // scrolls the text area by one
  EXPECT_EQ(s.rowVersion(0), b) << "moved up with its row";
  EXPECT_EQ(Rows(s)[0], "b");
  EXPECT_NE(s.rowVersion(2), a) << "the blank row is new";
  EXPECT_EQ(s.rowVersion(3), label) << "the last row never scrolls";
  const std::uint64_t c = s.rowVersion(1);
  s.ToggleLabelRow();
  EXPECT_NE(s.rowVersion(3), label);
  EXPECT_EQ(s.rowVersion(1), c);
}

// The rows changed since a version, and only those: what a renderer looks at.
std::vector<int> ChangedSince(const Screen& s, std::uint64_t version) {
  std::vector<int> rows;
  s.ForEachRowChangedSince(version, [&rows](int r) { rows.push_back(r); });
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST(ScreenRowVersions, TellTheRowsChangedSinceAVersion) {
  Screen s(ScreenSize{5, 10});
  EXPECT_EQ(ChangedSince(s, 0), (std::vector<int>{0, 1, 2, 3, 4})) << "all new at the start";
  std::uint64_t drawn = s.version();
  EXPECT_EQ(ChangedSince(s, drawn), std::vector<int>{});
  s.Write("Q? ");
  s.BeginAnswerLine();
  s.ShowAnswerLine("12345678", 8, CursorShape::Overwrite);  // runs on to row 1
  EXPECT_EQ(ChangedSince(s, drawn), (std::vector<int>{0, 1}));
  drawn = s.version();
  s.ShowAnswerLine("12345679", 8, CursorShape::Overwrite);
  EXPECT_EQ(ChangedSince(s, drawn), (std::vector<int>{1})) << "the answer's rows it touched";
  drawn = s.version();
  s.ToggleLabelRow();
  EXPECT_EQ(ChangedSince(s, drawn), std::vector<int>{4});
  drawn = s.version();
  s.EndAnswerLine();
  s.Write("x");
  s.LineEnd();
  s.LineEnd();  // the text area scrolls by one
  EXPECT_EQ(ChangedSince(s, drawn), (std::vector<int>{1, 3}))
      << "the row written and the row scrolled in; the others moved with the scroll";
}

// On a screen of one row, the row shows the text or the label row: a change
// of either is its change.
TEST(ScreenRowVersions, TheOneRowChangesWithTheLabelRow) {
  Screen s(ScreenSize{1, 10});
  std::uint64_t drawn = s.version();
  s.ToggleLabelRow();
  EXPECT_EQ(ChangedSince(s, drawn), std::vector<int>{0});
  drawn = s.version();
  s.ToggleLabelRow();
  EXPECT_EQ(ChangedSince(s, drawn), std::vector<int>{0});
  EXPECT_EQ(ChangedSince(s, s.version()), std::vector<int>{});
}

TEST(ScreenResize, EndedAnswersReflowAndAnEnterBehindAFullRowKeepsItsRow) {
  Screen s(ScreenSize{6, 10});
  s.Write("Q? ");
  s.BeginAnswerLine();
  s.ShowAnswerLine("1234567", 7, CursorShape::Overwrite);  // fills the row; cursor below
  s.EndAnswerLine();
  s.Write("next");
  const std::vector<std::string> before = Rows(s);
  EXPECT_EQ(before, (std::vector<std::string>{"Q? 1234567", "", "next", "", "", ""}));
  s.Resize(ScreenSize{6, 4});
  EXPECT_EQ(Rows(s), (std::vector<std::string>{"Q? 1", "2345", "67", "next", "", ""}));
  s.Resize(ScreenSize{6, 10});
  EXPECT_EQ(Rows(s), before);
}

TEST(ScreenResize, KeepsABoundedNumberOfLines) {
  Screen s(ScreenSize{3, 10});
  for (std::size_t i = 0; i < Screen::kKeptLines + 10; ++i) {
    s.Write(std::to_string(i));
    s.LineEnd();
  }
  s.Resize(ScreenSize{512, 10});
  EXPECT_EQ(Rows(s)[0], std::to_string(Screen::kKeptLines + 10 - 510));
  EXPECT_EQ(Rows(s)[509], std::to_string(Screen::kKeptLines + 9));
}

TEST(ScreenAnswerLine, EnterInsideAWrappedLineGoesBelowItsLastRow) {
  Screen s(ScreenSize{6, 10});
  s.Write("Q? ");
  s.BeginAnswerLine();
  const std::string line(25, '7');  // with "Q? " three rows
  s.ShowAnswerLine(line, line.size(), CursorShape::Overwrite);
  s.ShowAnswerLine(line, 0, CursorShape::Overwrite);  // Home
  EXPECT_EQ(s.cursorRow(), 0);
  s.EndAnswerLine();
  EXPECT_EQ(s.cursorRow(), 3);
  EXPECT_EQ(s.cursorColumn(), 0);
  s.Write("Overflow");
  EXPECT_EQ(Rows(s),
            (std::vector<std::string>{"Q? 7777777", "7777777777", "77777777", "Overflow", "", ""}));
}

TEST(ScreenAnswerLine, EnterInsideALineTallerThanTheTextAreaShowsItsEnd) {
  Screen s(ScreenSize{3, 4});  // a text area of two rows of four
  s.Write("? ");
  s.BeginAnswerLine();
  const std::string line = "abcdefghijklm";  // with "? " four rows
  s.ShowAnswerLine(line, 0, CursorShape::Overwrite);
  s.EndAnswerLine();
  EXPECT_EQ(RowText(s, 0), "klm ");
  EXPECT_EQ(RowText(s, 1), "    ");
  EXPECT_EQ(s.cursorRow(), 1);
}

TEST(ScreenAnswerLine, ShrunkBackItsQuestionAndWhatStoodAboveComeBack) {
  Screen s = Small();  // a text area of three rows of ten
  s.Write("one");
  s.LineEnd();
  s.Write("Q? ");
  s.BeginAnswerLine();
  s.ShowAnswerLine(std::string(45, 'x'), 45, CursorShape::Overwrite);  // five rows
  EXPECT_EQ(Rows(s)[0], "xxxxxxxxxx");
  s.ShowAnswerLine("y", 1, CursorShape::Overwrite);  // erased, then "y"
  EXPECT_EQ(Rows(s), (std::vector<std::string>{"one", "Q? y", "", ""}));
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorColumn(), 4);
}

TEST(ScreenAnswerLine, RowsALineThatFitsPushedAwayComeBackWhenItShrinks) {
  Screen s = Small();  // a text area of three rows of ten
  s.Write("one");
  s.LineEnd();
  s.Write("Q? ");
  s.BeginAnswerLine();
  s.ShowAnswerLine(std::string(27, 'x'), 26, CursorShape::Overwrite);  // three rows exactly
  EXPECT_EQ(Rows(s)[0], "Q? xxxxxxx");
  s.ShowAnswerLine("y", 1, CursorShape::Overwrite);
  EXPECT_EQ(Rows(s), (std::vector<std::string>{"one", "Q? y", "", ""}));
}

TEST(ScreenOneRow, TheOnlyRowIsTheTextAreaAndTheLabelsStandInItsPlace) {
  Screen s(ScreenSize{1, 20});
  EXPECT_EQ(s.rows(), 1);
  EXPECT_EQ(s.textRows(), 1);
  s.Write("RATE (%) [ 5 ] ");
  s.Write("? ");
  s.BeginAnswerLine();
  s.ShowAnswerLine("12", 2, CursorShape::Overwrite);
  EXPECT_EQ(RowText(s, 0), "RATE (%) [ 5 ] ? 12 ");
  EXPECT_EQ(s.cursorRow(), 0);
  EXPECT_EQ(s.cursorColumn(), 19);
  s.ToggleLabelRow();
  EXPECT_EQ(RowText(s, 0), RowText(
                               [] {
                                 Screen labels(ScreenSize{2, 20});
                                 labels.ToggleLabelRow();
                                 return labels;
                               }(),
                               1));
  s.ToggleLabelRow();
  EXPECT_EQ(RowText(s, 0), "RATE (%) [ 5 ] ? 12 ");
  s.EndAnswerLine();
  EXPECT_EQ(s.cursorRow(), 0);
  EXPECT_EQ(RowText(s, 0), std::string(20, ' '));
}

}  // namespace
}  // namespace morvel::console
