// The answer line on screen: rejected lines and "Redo from start", keys typed
// ahead, the 255-character limit, a line that runs over several rows, and
// the editing keys, insert mode's cursor and the function-key label row.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e_support.h"
#include "emulators_agree.h"

namespace morvel::e2e {
namespace {

// Where the answer to the first question begins.
constexpr int kAnswerRow = 13;
constexpr int kAnswerCol = 49;

std::string BillAnswerRow(const std::string& line) {
  return Question(kBillQuestion, "4.55") + line;
}

class RejectedLine : public ::testing::TestWithParam<std::string> {};

// The answer row, an empty row, "Redo from start", then "? " alone: the
// bracketed default is not written again. The next attempt is read as usual.
TEST_P(RejectedLine, RedoFromStartThenAskAgain) {
  auto session = StartMorvel();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Type(GetParam() + "<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 16, "? "));
  const std::vector<std::string> expected = {BillAnswerRow(GetParam()), "", "Redo from start", "?"};
  EXPECT_EQ(session->RowRange(13, 16), expected);
  session->Type("5<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 17, Question(kBondQuestion, "4.95")));
  EXPECT_EQ(session->Bells(), 0);
  ExpectEmulatorsAgree(*session);
}

INSTANTIATE_TEST_SUITE_P(E2e, RejectedLine,
                         ::testing::Values("1,2", "abc,", ",", R"("abc" x)", R"("a","b")"));

TEST(TypedAhead, KeysDuringARejectedAttemptReachTheNextOne) {
  auto session = StartMorvel();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Burst("1,2<enter>5<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 17, Question(kBondQuestion, "4.95")));
  EXPECT_EQ(session->Row(16), "? 5");
  session->Type("4.5<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 18, Question(kFundsQuestion, "5")));
  session->Type("5.25<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 23, kAgainQuestion));
  EXPECT_EQ(session->Row(19), ReportA(" 74.22")) << "the bill yield 5 was taken";
  EXPECT_EQ(session->Row(21), ReportB(" 51.89"));
  ExpectEmulatorsAgree(*session);
}

// Keys sent together with the Enter that answers a question arrive before
// the next question is shown, and never answer it.
TEST(TypedAhead, KeysBeforeAQuestionIsShownAreDiscarded) {
  auto session = StartMorvel();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Burst("5<enter>9<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 14, Question(kBondQuestion, "4.95")));
  session->WaitQuiet(Millis(300));
  EXPECT_EQ(session->Row(14), Trimmed(Question(kBondQuestion, "4.95"))) << session->Dump();
  EXPECT_EQ(session->Row(15), "");
  session->Type("4.5<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 15, Question(kFundsQuestion, "5")));
  // The again-question throws away what was typed ahead too.
  session->Burst("5.25<enter>n<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 21, kAgainQuestion));
  session->WaitQuiet(Millis(300));
  EXPECT_FALSE(session->Ended()) << "a key typed ahead answered the again-question";
  EXPECT_EQ(session->Row(17), ReportA(" 74.22"));
  EXPECT_EQ(session->Row(19), ReportB(" 51.89"));
  ExpectEmulatorsAgree(*session);
  session->Type("n<enter>");
  const auto status = session->WaitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
}

// 255 characters from column 50: 31 on the question's row, 80, 80, and 64.
TEST(LineLimit, The256thCharacterBeeps) {
  auto session = StartMorvel();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Burst(std::string(255, '0'));
  ASSERT_TRUE(session->WaitForCursor({16, 64})) << session->Dump();
  const std::vector<std::string> full = {BillAnswerRow(std::string(31, '0')), std::string(80, '0'),
                                         std::string(80, '0'), std::string(64, '0')};
  EXPECT_EQ(session->RowRange(13, 16), full);
  EXPECT_EQ(session->Bells(), 0);

  session->Type("7");
  ASSERT_TRUE(session->WaitFor([&] { return session->Bells() == 1; })) << session->Dump();
  EXPECT_EQ(session->RowRange(13, 16), full);
  EXPECT_EQ(session->Cursor(), (CursorPos{16, 64}));

  // The limit is on the length: with one character fewer the next fits.
  session->Type("<bs>5");
  ASSERT_TRUE(session->WaitForRowText(16, std::string(63, '0') + "5")) << session->Dump();
  EXPECT_EQ(session->Cursor(), (CursorPos{16, 64}));
  EXPECT_EQ(session->Bells(), 1);
  session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 17, Question(kBondQuestion, "4.95")));
  ExpectEmulatorsAgree(*session);
}

// A refused character and a key without a meaning, arriving in one read,
// are two beeps: the key behind a batch is acted on without a wait between.
TEST(LineLimit, EveryBeepRingsWhenKeysArriveTogether) {
  auto session = StartMorvel();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Burst(std::string(255, '0'));
  ASSERT_TRUE(session->WaitForCursor({16, 64})) << session->Dump();
  session->Burst("y<up>");
  ASSERT_TRUE(session->WaitFor([&] { return session->Bells() >= 2; })) << session->Dump();
  session->WaitQuiet(Millis(200));
  EXPECT_EQ(session->Bells(), 2);
}

// A paste that would pass the limit is refused whole, with one beep.
TEST(LineLimit, ABatchThatWouldPassTheLimitIsRefusedWhole) {
  auto session = StartMorvel();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Burst(std::string(250, '0'));
  ASSERT_TRUE(session->WaitForCursor({16, 59})) << session->Dump();
  session->Burst("1234567890");
  ASSERT_TRUE(session->WaitFor([&] { return session->Bells() >= 1; })) << session->Dump();
  session->WaitQuiet(Millis(200));
  EXPECT_EQ(session->Bells(), 1);
  EXPECT_EQ(session->Row(16), std::string(59, '0')) << "part of the paste was entered";
  session->Burst("12345");
  ASSERT_TRUE(session->WaitForCursor({16, 64})) << session->Dump();
  EXPECT_EQ(session->Row(16), std::string(59, '0') + "12345");
  EXPECT_EQ(session->Bells(), 1);
  ExpectEmulatorsAgree(*session);
}

// On the bottom row of the text area a growing line scrolls the text area;
// erasing it again clears the row it had spread to.
TEST(LongLine, WrapsOverRowsAndScrollsTheTextArea) {
  auto session = StartMorvel();
  ASSERT_TRUE(FirstPassWithDefaults(*session));
  session->Type("y<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 23, Question(kBillQuestion, "4.55")));
  std::string line;
  for (int i = 0; i < 10; ++i) line += "abcdefghij";
  session->Burst(line);
  ASSERT_TRUE(session->WaitForCursor({23, 69})) << session->Dump();
  const std::vector<std::string> scrolled = {std::string(kAgainQuestion) + "y", "",
                                             BillAnswerRow(line.substr(0, 31)), line.substr(31),
                                             ""};
  EXPECT_EQ(session->RowRange(20, 24), scrolled);

  std::string backspaces;
  for (int i = 0; i < 70; ++i) backspaces += "<bs>";
  session->Burst(backspaces);
  // Back on one row, the row it pushed away comes back above it.
  ASSERT_TRUE(session->WaitForCursor({23, 79})) << session->Dump();
  session->WaitQuiet(Millis(100));
  EXPECT_EQ(session->Row(23), BillAnswerRow(line.substr(0, 30)));
  EXPECT_EQ(session->Row(22), "") << session->Dump();
  EXPECT_EQ(session->Row(21), std::string(kAgainQuestion) + "y") << session->Dump();

  // Enter goes to the row below the line.
  session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 23, Question(kBondQuestion, "4.95")));
  ExpectEmulatorsAgree(*session);
}

// A line that runs over two rows: the cursor keys cross the row boundary,
// an insertion at the start pushes the text over it, and a line that ends
// exactly at the last column grows onto the next row without gaps.
TEST(LongLine, EditingAcrossTheRowBoundary) {
  auto session = StartMorvel();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  std::string line;
  for (int i = 0; i < 10; ++i) line += "abcdefghij";
  session->Burst(line);
  ASSERT_TRUE(session->WaitForCursor({14, 69})) << session->Dump();
  session->Type("<home>");
  ASSERT_TRUE(session->WaitForCursor({13, 49})) << session->Dump();
  session->Type("<end>");
  ASSERT_TRUE(session->WaitForCursor({14, 69})) << session->Dump();
  std::string lefts;
  for (int i = 0; i < 70; ++i) lefts += "<left>";
  session->Burst(lefts);
  ASSERT_TRUE(session->WaitForCursor({13, 79})) << session->Dump();

  session->Type("<home><ins>Z");
  const std::string shifted = "Z" + line;
  ASSERT_TRUE(session->WaitForRowText(14, shifted.substr(31))) << session->Dump();
  EXPECT_EQ(session->Row(13), BillAnswerRow(shifted.substr(0, 31)));
  EXPECT_EQ(session->Cursor(), (CursorPos{13, 50}));

  // Back to exactly one full row, then across the boundary again.
  session->Type("<end>");
  std::string backspaces;
  for (int i = 0; i < 70; ++i) backspaces += "<bs>";
  session->Burst(backspaces);
  ASSERT_TRUE(session->WaitFor([&] { return session->Row(14).empty(); })) << session->Dump();
  EXPECT_EQ(session->Row(13), BillAnswerRow(shifted.substr(0, 31)));
  session->Type("yz");
  ASSERT_TRUE(session->WaitForCursor({14, 2})) << session->Dump();
  EXPECT_EQ(session->Row(13), BillAnswerRow(shifted.substr(0, 31)));
  EXPECT_EQ(session->Row(14), "yz");
  EXPECT_EQ(session->Bells(), 0);
  ExpectEmulatorsAgree(*session);
}

TEST(Keys, KeysWithoutAMeaningBeepAndFunctionKeysDoNothing) {
  struct Row {
    std::string key;
    int bells;
  };
  const std::vector<Row> rows = {{"<up>", 1},  {"<down>", 1}, {"<pgup>", 1}, {"<pgdn>", 1},
                                 {"<c-g>", 1}, {"<f1>", 0},   {"<f12>", 0},  {"<c-j>", 0}};
  auto session = StartMorvel();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Type("12");
  ASSERT_TRUE(session->WaitForCursor({kAnswerRow, kAnswerCol + 2}));
  for (const Row& row : rows) {
    const int before = session->Bells();
    session->Type(row.key);
    session->WaitQuiet(Millis(100));
    EXPECT_EQ(session->Bells() - before, row.bells) << row.key;
    EXPECT_EQ(session->Row(kAnswerRow), BillAnswerRow("12")) << row.key;
    EXPECT_EQ(session->Cursor(), (CursorPos{kAnswerRow, kAnswerCol + 2})) << row.key;
  }
  ExpectEmulatorsAgree(*session);
}

// Characters 128 to 255, typed in UTF-8, and the control characters that
// are entered as text each take one column, and Backspace takes each back.
TEST(Keys, EveryEnteredCharacterTakesOneColumn) {
  auto session = StartMorvel();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Type(
      "\xc3\xa9"
      "<c-a>"
      "\xc3\xbf"
      "x");
  ASSERT_TRUE(session->WaitForCursor({kAnswerRow, kAnswerCol + 4})) << session->Dump();
  const std::string row = session->Row(kAnswerRow);
  // Ctrl+A's picture is the program's choice; the letters are the typed ones.
  EXPECT_TRUE(row.starts_with(BillAnswerRow("\xc3\xa9"))) << row;
  EXPECT_TRUE(
      row.ends_with("\xc3\xbf"
                    "x"))
      << row;
  EXPECT_EQ(session->Bells(), 0);
  session->Type("<bs><bs><bs><bs>");
  ASSERT_TRUE(session->WaitForCursor({kAnswerRow, kAnswerCol})) << session->Dump();
  EXPECT_EQ(session->Row(kAnswerRow), Trimmed(BillAnswerRow("")));
  ExpectEmulatorsAgree(*session);
}

struct EditCase {
  std::string keys;  // typed one at a time
  std::string line;  // the answer line on screen afterwards
  int cursor;        // the cursor's place in the line
};

// Test names show the keys, not the bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.keys; }

// A case, and the TERM the program is given.
class Editing : public ::testing::TestWithParam<std::tuple<EditCase, std::string>> {};

TEST_P(Editing, LineAndCursorOnScreen) {
  const auto& [c, term] = GetParam();
  auto session = StartMorvelUnder(term);
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Type(c.keys);
  const CursorPos cursor{kAnswerRow, kAnswerCol + c.cursor};
  ASSERT_TRUE(session->WaitFor([&] {
    return session->Row(kAnswerRow) == BillAnswerRow(c.line) && session->Cursor() == cursor;
  })) << c.keys
      << "\n"
      << session->Dump();
  EXPECT_EQ(session->Bells(), 0);
  ExpectEmulatorsAgree(*session);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, Editing,
    ::testing::Combine(
        ::testing::Values(
            EditCase{"abc<bs><bs>", "a", 1},
            // Backspace at the start of the line deletes the character under the cursor.
            EditCase{"abc<home><bs>", "bc", 0}, EditCase{"abc<home>x", "xbc", 1},  // overwrite
            EditCase{"abc<home><ins>x", "xabc", 1},                                // insert
            EditCase{"abc<ins><left>x", "abx", 3},  // Left ends insert mode
            EditCase{"abc<left><del>", "ab", 2}, EditCase{"abc<esc>x", "x", 1},
            EditCase{"abc<c-u>x", "x", 1}, EditCase{"abcdef<left><left><left><c-e>", "abc", 3},
            EditCase{"abc<home><end>x", "abcx", 4},
            EditCase{"ab<c-k>x", "xb", 1},        // Ctrl+K is Home
            EditCase{"abc<right>x", "abc x", 5},  // Right at the end enters a space
            EditCase{"<tab>x", "        x", 9}, EditCase{"abc<tab>x", "abc     x", 9},
            // Word moves: the point is not part of a word.
            EditCase{"4.55 rates<left><left><c-left>X", "4.55 Xates", 6},
            EditCase{"4.55 rates<home><c-right>9", "4.95 rates", 3},
            EditCase{"4.55 rates<c-b><c-b>X", "4.X5 rates", 3},
            EditCase{"4.55 rates<home><c-f><c-f>X", "4.55 Xates", 6}),
        ::testing::ValuesIn(kRecordingTerms)));

// Insert mode shows a taller cursor than overwrite mode; every new answer
// line starts in overwrite mode, and the terminal gets its own cursor back
// at the end.
TEST(InsertMode, CursorShapeFollowsTheModeAndIsRestoredOnExit) {
  auto session = StartMorvel();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->WaitQuiet(Millis(50));
  const CursorStyle overwrite = session->Style();
  EXPECT_TRUE(overwrite.visible);

  session->Type("<ins>");
  ASSERT_TRUE(session->WaitFor([&] { return session->Style() != overwrite; }))
      << "<ins> left the cursor as it was: " << overwrite.Describe();
  EXPECT_EQ(ShapeName(session->Shape()), ShapeName(CursorShape::Block));
  // A block is only taller than a cursor that is not one.
  EXPECT_NE(ShapeName(overwrite.shape), ShapeName(CursorShape::Block))
      << "overwrite " << overwrite.Describe() << ", insert " << session->Style().Describe();
  session->Type("<ins>");
  ASSERT_TRUE(session->WaitFor([&] { return session->Style() == overwrite; }))
      << session->Style().Describe();

  session->Type("<ins>7<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 14, Question(kBondQuestion, "4.95")));
  EXPECT_EQ(session->Style().Describe(), overwrite.Describe()) << "a new line starts in overwrite";

  session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 15, Question(kFundsQuestion, "5")));
  session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 21, kAgainQuestion));
  ExpectEmulatorsAgree(*session);
  session->Type("<ins>n<enter>");
  const auto status = session->WaitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  EXPECT_EQ(session->Style().Describe(), session->StyleAtStart().Describe());
}

// Ctrl+T shows the label row on the last row, outside the text area: it
// stays put while the text area scrolls, and a second Ctrl+T blanks it.
TEST(LabelRow, CtrlTTogglesTheLastRowWhichNeverScrolls) {
  auto session = StartMorvel();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  const std::vector<std::string> textArea = session->RowRange(0, 23);
  session->Type("<c-t>");
  ASSERT_TRUE(session->WaitFor([&] { return !session->Row(24).empty(); })) << session->Dump();
  session->WaitQuiet(Millis(100));
  const std::string labels = session->Row(24);
  EXPECT_EQ(session->RowRange(0, 23), textArea);
  EXPECT_EQ(session->Cursor(), (CursorPos{kAnswerRow, kAnswerCol}));
  EXPECT_EQ(session->Bells(), 0);

  // The state lasts for the run: through the next answer lines and a pass
  // that scrolls the text area.
  ASSERT_TRUE(FirstPassWithDefaults(*session));
  session->Type("y<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 23, Question(kBillQuestion, "4.55")));
  session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 23, Question(kBondQuestion, "4.95")));
  EXPECT_EQ(session->Row(24), labels) << session->Dump();
  ExpectEmulatorsAgree(*session);

  session->Type("<c-t>");
  ASSERT_TRUE(session->WaitFor([&] { return session->Row(24).empty(); })) << session->Dump();
  EXPECT_EQ(session->Cursor(), (CursorPos{23, 49}));
  ExpectEmulatorsAgree(*session);
}

}  // namespace
}  // namespace morvel::e2e
