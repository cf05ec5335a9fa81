// The soak's own account of the conversation and its checks of what the user
// sees, on screens drawn by hand: the screens the calculator must show pass,
// and the false ones it has been seen to show fail.

#include "sight_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answers.h"
#include "conversation.h"
#include "report_figures.h"
#include "screen_reading.h"

namespace morvel::soak {
namespace {

const std::string kBill = "ENTER 3 MONTH TREASURY BILL YIELD (%) [ 4.55 ] ? ";
const std::string kBond = "ENTER 10 YEAR TREASURY BOND YIELD (%) [ 4.95 ] ? ";

// A screen `columns` wide whose rows read `rows` from the top, padded with
// blanks, one row more for the label row; `labels` puts the label row's
// colours on the last row.
emulators::Screenshot Screen(int columns, int height, const std::vector<std::string>& rows,
                             bool labels = false) {
  emulators::Screenshot shot(height, columns);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < columns; ++c) {
      emulators::Look& look = shot.At(r, c);
      look.fg = 7;
      look.bg = 0;
      if (r < static_cast<int>(rows.size()) && c < static_cast<int>(rows[r].size())) {
        look.ch = static_cast<unsigned char>(rows[r][c]);
      }
      if (labels && r == height - 1) {
        look.fg = 0;
        look.bg = 7;
      }
    }
  }
  return shot;
}

// A text cut into rows of `width`, as a terminal wraps it.
std::vector<std::string> Wrapped(const std::string& text, int width) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(width)) {
    rows.push_back(text.substr(at, static_cast<std::size_t>(width)));
  }
  return rows;
}

const TypedAnswer& Answer(std::span<const TypedAnswer> answers, const std::string& text) {
  for (const TypedAnswer& answer : answers) {
    if (answer.text == text) return answer;
  }
  throw std::logic_error("no such answer: " + text);
}

// A figure near a rounding of its last decimal may show either field; any
// other shows one.
TEST(ReportFields, DoubtOnlyNearARounding) {
  const struct {
    double percent;
    const char* nearest;
    const char* other;
  } cases[] = {
      {2.62, "  2.62", ""},           {49.3617, " 49.36", ""},        {0.0, "  0.00", ""},
      {100.0, "100.00", ""},          {8.4e-43, "  0.00", ""},        {5.125, "  5.13", "  5.12"},
      {99.99501, "100.00", " 99.99"}, {0.014999, "  0.01", "  0.02"}, {12.344, " 12.34", ""},
  };
  for (const auto& c : cases) {
    const testing::ReportFields fields = testing::FieldsFor(c.percent);
    EXPECT_EQ(fields.nearest, c.nearest) << c.percent;
    EXPECT_EQ(fields.other, c.other) << c.percent;
  }
}

TEST(ReportFor, GivesTheModelsFiguresForTheRates) {
  const struct {
    float bill, bond, funds;
    const char* a;
    const char* b;
  } cases[] = {
      {4.55f, 4.95f, 5.0f, " 49.36", " 23.45"}, {5.0f, 4.5f, 5.25f, " 74.22", " 51.89"},
      {1.0f, 4.0f, 1.0f, "  2.62", "  0.00"},   {3.0f, 3.0f, 3.0f, " 61.03", " 13.14"},
      {8.0f, 2.0f, 8.0f, "100.00", "100.00"},
  };
  for (const auto& c : cases) {
    const ReportFigures figures = ReportFor(c.bill, c.bond, c.funds);
    EXPECT_EQ(figures.modelA.nearest, c.a);
    EXPECT_EQ(figures.modelA.other, "");
    EXPECT_EQ(figures.modelB.nearest, c.b);
    EXPECT_EQ(figures.modelB.other, "");
  }
}

// A figure in doubt reads as any six characters a figure holds, and the
// check of the figures takes either field.
TEST(ReportFor, AFigureInDoubtReadsAsAnyFigure) {
  const testing::ReportFields doubt = testing::FieldsFor(5.125);
  EXPECT_EQ(FigureToRead(doubt), std::string(6, kAnyFigureCharacter));
  EXPECT_TRUE(doubt.Shows("  5.12"));
  EXPECT_TRUE(doubt.Shows("  5.13"));
  EXPECT_FALSE(doubt.Shows("  5.14"));
  EXPECT_EQ(FigureToRead(testing::FieldsFor(2.62)), "  2.62");
}

TEST(Conversation, FollowsTheQuestionsAndTheirDefaults) {
  Conversation c(80);
  EXPECT_EQ(c.QuestionText(), kBill);
  c.Answered(Answer(RateAnswers(), "3e1"), 80, 0);
  EXPECT_EQ(c.QuestionText(), kBond);
  c.Answered(Answer(RateAnswers(), "1,2"), 80, 0);  // Redo from start
  EXPECT_EQ(c.QuestionText(), kBond);
  EXPECT_EQ(c.lines().back().text, "? ");
  EXPECT_EQ(c.lines()[c.questionLine()].text, kBond + "1,2");
  c.Answered(Answer(RateAnswers(), "-1.5"), 80, 0);
  EXPECT_EQ(c.QuestionText(), "ENTER FEDERAL FUND RATE (%) [ 5 ] ? ");
  c.Answered(Answer(RateAnswers(), ""), 80, 0);
  EXPECT_EQ(c.report().modelA.nearest, ReportFor(30.0f, -1.5f, 5.0f).modelA.nearest);
  EXPECT_EQ(c.QuestionText(), "DO AGAIN (Y/N) [ Y ] ? ");
  c.Answered(Answer(AgainAnswers(), "y"), 80, 0);
  EXPECT_EQ(c.QuestionText(), "ENTER 3 MONTH TREASURY BILL YIELD (%) [ 30 ] ? ");
}

// The fit check moves " 4.55 " to a new row at 40 columns; a resize to 20
// lays each piece out again.
// The fit check's breaks are made again at each width: the question that
// 40 columns break in two takes one row at 80, as if it had been asked there.
TEST(Conversation, CountsTheRowsAtTheWidthItHasNow) {
  Conversation c(40);
  EXPECT_EQ(c.RowsFrom(c.questionLine(), 0, 40, Extent::Now), 2);
  EXPECT_EQ(c.RowsFrom(c.questionLine(), 0, 20, Extent::Now), 3);
  EXPECT_EQ(c.RowsFrom(c.questionLine(), 0, 80, Extent::Now), 1);
  c.LineHoldsAtMost(255);
  EXPECT_EQ(c.RowsFrom(c.questionLine(), 0, 40, Extent::Now),
            8);  // 39, then 10 + 255 and the cursor
}

TEST(QuestionInSight, ReadsTheQuestionWrappedOrMovedByTheFitCheck) {
  Conversation at80(80);
  EXPECT_FALSE(QuestionInSight(Screen(80, 25, {"", kBill}), at80));
  // Reflowed to 20 columns: the terminal's wrap.
  std::vector<std::string> rows = Wrapped(kBill, 20);
  EXPECT_FALSE(QuestionInSight(Screen(20, 5, rows), at80)) << rows[0];
  // Written at 40 columns, the default moved to the next row.
  Conversation at40(40);
  EXPECT_FALSE(QuestionInSight(
      Screen(40, 10, {"ENTER 3 MONTH TREASURY BILL YIELD (%) [", " 4.55 ] ? "}), at40));
  // Typed-ahead keys after the question are allowed for.
  Conversation typed(80);
  typed.LineHoldsAtMost(3);
  EXPECT_FALSE(QuestionInSight(Screen(80, 25, {kBill + "w e"}), typed));
  EXPECT_TRUE(QuestionInSight(Screen(80, 25, {kBill + "w e7"}), typed));
}

TEST(QuestionInSight, FailsARowCutAtTheWidth) {
  Conversation c(80);
  EXPECT_TRUE(QuestionInSight(Screen(20, 5, {"ENTER 3 MONTH TREASU", "? "}), c));
  // A blank row is no row end to pass over.
  Conversation at40(40);
  EXPECT_TRUE(QuestionInSight(
      Screen(40, 10, {"ENTER 3 MONTH TREASURY BILL YIELD (%) [", "", " 4.55 ] ? "}), at40));
  // An older copy of the question higher up does not stand in for it.
  c.Answered(Answer(RateAnswers(), ""), 80, 0);
  c.Answered(Answer(RateAnswers(), ""), 80, 0);
  c.Answered(Answer(RateAnswers(), ""), 80, 0);
  c.Answered(Answer(AgainAnswers(), ""), 80, 0);
  c.Answered(Answer(RateAnswers(), ""), 80, 0);
  EXPECT_TRUE(QuestionInSight(Screen(80, 25, {kBond, "", "PROBABILITY", "? "}), c));
}

// Enter with the cursor on the first row of a long answer: the next question
// must come below the answer's last row, not over its second one.
TEST(FinishedAnswerReadsAsTyped, HoldsTheAnswersRowsToWhatWasTyped) {
  Conversation c(80);
  const TypedAnswer& longAnswer = Answer(RateAnswers(), std::string(130, '0') + "4.5");
  c.Answered(longAnswer, 80, 0);
  const std::string bond = kBond;
  std::vector<std::string> right = Wrapped(kBill + longAnswer.text, 80);
  right.insert(right.begin(), "");
  right.push_back(bond);
  EXPECT_FALSE(FinishedAnswerReadsAsTyped(Screen(80, 24, right), c));
  std::vector<std::string> overwritten = right;
  overwritten.pop_back();
  overwritten[2] = bond + overwritten[2].substr(bond.size());
  EXPECT_TRUE(FinishedAnswerReadsAsTyped(Screen(80, 24, overwritten), c));
  // An answer of "y" and blanks: the blanks take their rows too.
  Conversation again(80);
  for (int i = 0; i < 3; ++i) again.Answered(Answer(RateAnswers(), ""), 80, 0);
  const TypedAnswer& spaced = Answer(AgainAnswers(), "y" + std::string(140, ' '));
  again.Answered(spaced, 80, 0);
  const std::string prompt = "DO AGAIN (Y/N) [ Y ] ? y";
  EXPECT_FALSE(FinishedAnswerReadsAsTyped(Screen(80, 24, {prompt, "", "", "", kBill}), again));
  EXPECT_TRUE(FinishedAnswerReadsAsTyped(Screen(80, 24, {prompt, "", kBill}), again));
}

// An answer that ends at the row's end leaves the cursor on the next row,
// and Enter goes on from there: one blank row may follow it.
TEST(FinishedAnswerReadsAsTyped, AllowsTheRowAnAnswerEndingARowLeaves) {
  Conversation c(50);
  c.Answered(Answer(RateAnswers(), "0"), 50, 0);
  const std::string bond = "ENTER 10 YEAR TREASURY BOND YIELD (%) [ 4.95 ] ? ";
  EXPECT_FALSE(FinishedAnswerReadsAsTyped(Screen(50, 10, {"", kBill + "0", bond}), c));
  EXPECT_FALSE(FinishedAnswerReadsAsTyped(Screen(50, 10, {"", kBill + "0", "", bond}), c));
  EXPECT_TRUE(FinishedAnswerReadsAsTyped(Screen(50, 10, {"", kBill + "0", "", "", bond}), c));
}

TEST(ReportInSight, ReadsTheReportWrappedAndFailsItCut) {
  Conversation c(80);
  for (int i = 0; i < 3; ++i) c.Answered(Answer(RateAnswers(), ""), 80, 0);
  const std::string a = "PROBABILITY OF RECESSION 49.36 %, MODEL A";
  const std::string b = "PROBABILITY OF RECESSION 23.45 %, MODEL B, (BETTER THAN MODEL A)";
  const std::string again = "DO AGAIN (Y/N) [ Y ] ? ";
  EXPECT_FALSE(ReportInSight(Screen(80, 25, {"", a, "", b, "", again}), c));
  EXPECT_FALSE(ReportFiguresFromModels(Screen(80, 25, {"", a, "", b, "", again}), c));
  // At 30 columns, as a terminal reflows it.
  std::vector<std::string> rows;
  for (const std::string& line : {a, std::string(), b, std::string(), again}) {
    for (const std::string& row : Wrapped(line, 30)) rows.push_back(row);
    if (line.empty()) rows.push_back("");
  }
  EXPECT_FALSE(ReportInSight(Screen(30, 25, rows), c));
  // Cut at 30 columns: which figure is which model can no longer be told.
  EXPECT_TRUE(ReportInSight(
      Screen(30, 25, {a.substr(0, 30), "", b.substr(0, 30), "", again.substr(0, 30)}), c));
  // Figures that are not the models'.
  const std::string wrongA = "PROBABILITY OF RECESSION 47.89 %, MODEL A";
  EXPECT_TRUE(ReportFiguresFromModels(Screen(80, 25, {"", wrongA, "", b, "", again}), c));
}

// The text area scrolled while a long line was typed at the again-question;
// erased and answered, the line is short again, but the rows that scrolled
// away stay away: the report cannot be asked for then.
TEST(ReportInSight, LeavesAloneWhatALineScrolledAwayBeforeItShrank) {
  Conversation c(40);
  for (int i = 0; i < 3; ++i) c.Answered(Answer(RateAnswers(), ""), 40, 0);
  c.LineEditedBlindly();
  c.Answered(Answer(AgainAnswers(), "Y"), 40, 0);
  const auto scrolled =
      Screen(40, 10,
             {" %, MODEL B, (BETTER THAN MODEL A)", "", "DO AGAIN (Y/N) [ Y ] ? Y", "",
              "ENTER 3 MONTH TREASURY BILL YIELD (%) [", " 4.55 ] ? "});
  EXPECT_FALSE(ReportInSight(scrolled, c));
  EXPECT_FALSE(ReportFiguresFromModels(scrolled, c));
}

TEST(PasteKeptAsPrefix, WantsThePastesStartAndOneBeep) {
  Conversation c(80);
  c.LineHoldsAtMost(255);
  std::string paste;
  for (int i = 0; i < 700; ++i) paste += static_cast<char>('0' + i % 10);
  const auto screen = [&](const std::string& line) {
    std::vector<std::string> rows = Wrapped(kBill + line, 80);
    rows.insert(rows.begin(), "");
    return Screen(80, 25, rows);
  };
  EXPECT_FALSE(PasteKeptAsPrefix(screen(paste.substr(0, 240)), c, paste, 1));
  EXPECT_FALSE(PasteKeptAsPrefix(screen(paste.substr(0, 255)), c, paste, 1));
  EXPECT_TRUE(PasteKeptAsPrefix(screen(paste.substr(0, 240)), c, paste, 3));
  EXPECT_TRUE(PasteKeptAsPrefix(screen(paste.substr(0, 224)), c, paste, 1));
  // Pieces that were never next to each other in the paste.
  EXPECT_TRUE(PasteKeptAsPrefix(screen(paste.substr(0, 240) + paste.substr(256, 1)), c, paste, 1));
}

TEST(LabelRowGone, WantsTheShellsRowsBlank) {
  emulators::Screenshot left = Screen(40, 5, {"DO AGAIN (Y/N) [ Y ] ? n", ""}, true);
  left.cursorRow = 1;
  EXPECT_TRUE(LabelRowGone(left, false));
  emulators::Screenshot text = Screen(40, 5, {"DO AGAIN (Y/N) [ Y ] ? n", "", "", "", "1  2  3"});
  text.cursorRow = 1;
  EXPECT_TRUE(LabelRowGone(text, false));
  emulators::Screenshot clean = Screen(40, 5, {"DO AGAIN (Y/N) [ Y ] ? n", ""});
  clean.cursorRow = 1;
  EXPECT_FALSE(LabelRowGone(clean, true));
  clean.cursorRow = 0;
  clean.cursorColumn = 3;
  EXPECT_FALSE(LabelRowGone(clean, false));
  EXPECT_TRUE(LabelRowGone(clean, true));
  // A window of one row: its row is the answer line's, not the label row's.
  EXPECT_FALSE(LabelRowGone(Screen(40, 1, {"[ 4.55 ] ? 12"}), false));
}

}  // namespace
}  // namespace morvel::soak
