// What the screen shows must be true: after a resize, after Enter inside a
// long answer, after a paste longer than the line, after the program ends or
// stops, and on a window of a single row. Each expectation is worked out from
// the keys sent and the answers the program took, not from the program's own
// picture of the screen; every case runs under both recording TERMs and is
// replayed into the real terminals.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "emulators_agree.h"

namespace morvel::e2e {
namespace {

class ScreenTruth : public ::testing::TestWithParam<std::string> {
 protected:
  std::unique_ptr<PtySession> Start(int rows = 25, int columns = 80) {
    return StartMorvelUnder(GetParam(), rows, columns);
  }
};

// Every row of the text area, each as wide as the screen, one after another:
// a line that the screen wraps reads whole again, since it fills each of its
// rows but the last to the margin.
std::string Joined(const PtySession& s) {
  std::string all;
  for (int r = 0; r + 1 < s.Rows(); ++r) all += s.RawRow(r);
  return all;
}

bool Shows(const PtySession& s, const std::string& text) {
  return Joined(s).find(text) != std::string::npos;
}

const std::string kReportA = ReportA(" 49.36");
const std::string kReportB = ReportB(" 23.45");

// A report line as a window `columns` wide shows it: "PROBABILITY OF
// RECESSION" and the figure (30 characters, written as they are), then the
// label, an item that the fit check puts on a row of its own when it does not
// fit the rest of the row.
std::string ReportAt(int columns, const std::string& figure, const std::string& label) {
  const std::string head = "PROBABILITY OF RECESSION" + figure;
  const int used = static_cast<int>(head.size()) % columns;
  const bool fits = used != 0 && static_cast<int>(label.size()) <= columns - used;
  const int blanks = fits || used == 0 ? 0 : columns - used;
  return head + std::string(static_cast<std::size_t>(blanks), ' ') + label;
}

// The report stays readable in a narrower window, laid out as the program
// would have drawn it there, and the wider window it came from gets its
// screen back.
TEST_P(ScreenTruth, ANarrowerWindowWrapsTheReportAndTheWiderOneGivesItBack) {
  auto session = Start();
  ASSERT_TRUE(FirstPassWithDefaults(*session));
  const std::vector<std::string> before = session->Screen();
  const CursorPos cursor = session->Cursor();
  for (const int columns : {30, 7}) {
    SCOPED_TRACE(columns);
    session->Resize(25, columns);
    const std::string a = ReportAt(columns, " 49.36", " %, MODEL A");
    const std::string b = ReportAt(columns, " 23.45", " %, MODEL B, (BETTER THAN MODEL A)");
    ASSERT_TRUE(session->WaitFor([&] {
      return session->Columns() == columns && Shows(*session, a) && Shows(*session, b) &&
             Shows(*session, kAgainQuestion);
    })) << session->Dump();
    session->Resize(25, 80);
    ASSERT_TRUE(session->WaitFor([&] { return session->Screen() == before; })) << session->Dump();
    EXPECT_EQ(session->Cursor(), cursor);
  }
  session->Type("n<enter>");
  ASSERT_TRUE(session->WaitExit());
  ExpectEmulatorsAgree(*session);
}

// Asked in a window of 45 columns, each question is broken by the fit check
// ("... (%) [ 4.95" / "] ? "); widened to 80, the screen is what the program
// would have drawn at 80 columns: the banner and both questions whole, each
// on a row of its own.
TEST_P(ScreenTruth, QuestionsBrokenInANarrowWindowAreWholeOnceItWidens) {
  auto session = Start(25, 45);
  PtySession& s = *session;
  const std::string bill = Question(kBillQuestion, "4.55");
  const std::string bond = Question(kBondQuestion, "4.95");
  ASSERT_TRUE(s.WaitFor([&] { return Shows(s, bill.substr(0, 44)); })) << s.Dump();
  ASSERT_TRUE(s.WaitQuiet(Millis(100)));
  s.Type("5<enter>");
  ASSERT_TRUE(s.WaitFor([&] { return Shows(s, bond.substr(0, 44)); })) << s.Dump();
  s.Type("4.5");
  ASSERT_TRUE(s.WaitFor([&] { return s.Row(s.Cursor().row) == "] ? 4.5"; })) << s.Dump();
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitForRowText(14, bond + "4.5")) << s.Dump();
  ExpectBanner(s);
  EXPECT_EQ(s.Row(12), "");
  EXPECT_EQ(s.Row(13), bill + "5");
  EXPECT_EQ(s.Row(15), "");
  EXPECT_EQ(s.Cursor(), (CursorPos{14, static_cast<int>(bond.size()) + 3}));
  ExpectEmulatorsAgree(s);
}

// The same with Enter right behind the resize, before the window's size has
// settled: the ended answer is laid out at the new width as well.
TEST_P(ScreenTruth, AResizeRightBeforeEnterLaysTheAnswerOutAtTheNewWidth) {
  auto session = Start(25, 45);
  PtySession& s = *session;
  const std::string bill = Question(kBillQuestion, "4.55");
  ASSERT_TRUE(s.WaitFor([&] { return Shows(s, bill.substr(0, 44)); })) << s.Dump();
  ASSERT_TRUE(s.WaitQuiet(Millis(100)));
  s.Type("5");
  ASSERT_TRUE(s.WaitFor([&] { return s.Row(s.Cursor().row) == "] ? 5"; })) << s.Dump();
  s.Resize(25, 80);
  s.Write("\r");
  const std::string bond = Question(kBondQuestion, "4.95");
  ASSERT_TRUE(AwaitPrompt(s, 14, bond));
  EXPECT_EQ(s.Row(13), bill + "5");
  ExpectBanner(s);
  ExpectEmulatorsAgree(s);
}

// A window one column wide shows the latest characters, one a row, and the
// answer line right behind its question.
TEST_P(ScreenTruth, AWindowOneColumnWideShowsTheQuestionBeforeItsAnswer) {
  auto session = Start();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Type("45");
  session->Resize(25, 1);
  // The line is taller than the screen: its last rows, the cursor on the
  // bottom one behind the answer.
  ASSERT_TRUE(session->WaitFor([&] {
    return session->Columns() == 1 && Joined(*session).ends_with("] ? 45 ");
  })) << session->Dump();
  EXPECT_EQ(session->Cursor(), (CursorPos{23, 0}));
  session->Resize(25, 80);
  ASSERT_TRUE(session->WaitForRowText(13, Question(kBillQuestion, "4.55") + "45"))
      << session->Dump();
  ExpectEmulatorsAgree(*session);
}

// Away to a narrower window and back in the middle of an answer: the question
// keeps its end and its bracket.
TEST_P(ScreenTruth, TheQuestionStaysWithItsAnswerAwayAndBack) {
  auto session = Start();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Type("<enter>");
  const std::string bond = Question(kBondQuestion, "4.95");
  ASSERT_TRUE(AwaitPrompt(*session, 14, bond));
  session->Type("4.567");
  session->Resize(25, 40);
  ASSERT_TRUE(session->WaitFor([&] {
    return session->Columns() == 40 && Shows(*session, bond.substr(0, 40)) &&
           Shows(*session, bond.substr(40) + "4.567");
  })) << session->Dump();
  session->Resize(25, 80);
  ASSERT_TRUE(session->WaitFor([&] { return session->Row(14) == bond + "4.567"; }))
      << session->Dump();
  EXPECT_EQ(session->Cursor(), (CursorPos{14, static_cast<int>(bond.size()) + 5}));
  ExpectEmulatorsAgree(*session);
}

// Enter with the cursor at the start of an answer that runs over rows: the
// next question comes below the whole answer, which reads as it was taken.
TEST_P(ScreenTruth, EnterInsideAWrappedAnswerLeavesItWholeAboveTheNextQuestion) {
  auto session = Start();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  const std::string answer = std::string(100, '0') + "4.5";
  session->Burst(answer);
  const std::string bill = Question(kBillQuestion, "4.55");
  ASSERT_TRUE(session->WaitFor([&] { return Shows(*session, bill + answer); })) << session->Dump();
  session->Type("<home><enter>");
  // 49 + 103 characters: rows 13 and 14; the next question on row 15.
  ASSERT_TRUE(AwaitPrompt(*session, 15, Question(kBondQuestion, "4.95")));
  EXPECT_EQ(session->RawRow(13) + session->Row(14), bill + answer);
  session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 16, Question(kFundsQuestion, "5")));
  session->Type("<enter>");
  // The bill yield taken is 4.5: a spread of 0.45.
  ASSERT_TRUE(session->WaitForRowText(18, ReportA(" 47.89"))) << session->Dump();
  EXPECT_EQ(session->Row(20), ReportB(" 22.30"));
  ExpectEmulatorsAgree(*session);
}

TEST_P(ScreenTruth, AFaultAfterEnterInsideALongAnswerIsReportedBelowIt) {
  auto session = Start();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Burst(std::string(255, '7'));
  ASSERT_TRUE(session->WaitFor([&] {
    return session->Cursor() == CursorPos{16, 64};
  })) << session->Dump();
  session->Type("<home><enter>");
  // 49 + 255 characters fill rows 13 to 16; the report's line end leaves row
  // 17 empty.
  ASSERT_TRUE(session->WaitForText(kHitAnyKey)) << session->Dump();
  EXPECT_EQ(session->Row(16), std::string(304 - 240, '7'));
  EXPECT_EQ(session->Row(17), "");
  EXPECT_TRUE(std::regex_match(session->Row(18), FaultLine("Overflow"))) << session->Dump();
  const auto status = HitAnyKey(*session);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->ExitedWith(255)) << status->Describe();
  ExpectEmulatorsAgree(*session);
}

std::string Digits(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('0' + i % 10);
  return text;
}

// A paste longer than the line: what stays is the start of what was pasted,
// and the refusal rings once.
TEST_P(ScreenTruth, APasteLongerThanTheLineKeepsItsStartAndBeepsOnce) {
  for (const std::size_t length : {257u, 1000u, 10000u}) {
    SCOPED_TRACE(length);
    auto session = Start();
    ASSERT_TRUE(AwaitFirstQuestion(*session));
    const std::string pasted = Digits(length);
    session->Burst(pasted);
    ASSERT_TRUE(session->WaitFor([&] { return session->Bells() > 0; })) << session->Dump();
    ASSERT_TRUE(session->WaitQuiet(Millis(200)));
    // 49 + 240 characters: rows 13 to 16, the cursor behind them.
    EXPECT_EQ(session->Cursor(), (CursorPos{16, 49}));
    const std::string bill = Question(kBillQuestion, "4.55");
    std::string shown;
    for (int r = 13; r < 17; ++r) shown += session->RawRow(r);
    shown = Trimmed(shown.substr(bill.size()));
    EXPECT_EQ(shown, pasted.substr(0, 240)) << "the batches before the refused one";
    EXPECT_EQ(session->Bells(), 1);
    ExpectEmulatorsAgree(*session);
  }
}

TEST_P(ScreenTruth, KeysTypedOneByOneAtTheLimitEachBeep) {
  auto session = Start();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Burst(Digits(255));
  ASSERT_TRUE(session->WaitFor([&] {
    return session->Cursor() == CursorPos{16, 64};
  })) << session->Dump();
  EXPECT_EQ(session->Bells(), 0) << "255 characters fit";
  session->Type("abc", Millis(150));
  ASSERT_TRUE(session->WaitFor([&] { return session->Bells() == 3; })) << session->Dump();
  ASSERT_TRUE(session->WaitQuiet(Millis(200)));
  EXPECT_EQ(session->Bells(), 3);
  EXPECT_EQ(session->Row(16), Digits(255).substr(255 - 64));
}

// The label row is the program's: the shell never finds it, at the end, after
// a break, or while the program is stopped.
TEST_P(ScreenTruth, TheLabelRowIsTakenOffOnTheWayOut) {
  {
    auto session = Start();
    ASSERT_TRUE(AwaitFirstQuestion(*session));
    session->Type("<c-t>");
    ASSERT_TRUE(session->WaitFor([&] { return session->Row(24).starts_with("1 "); }));
    session->Type("<enter><enter><enter>");
    ASSERT_TRUE(AwaitPrompt(*session, 21, kAgainQuestion));
    session->Type("n<enter>");
    const auto status = session->WaitExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->ExitedWith(0));
    EXPECT_EQ(session->Row(24), "") << session->Dump();
    ExpectEmulatorsAgree(*session);
  }
  {
    auto session = Start();
    ASSERT_TRUE(AwaitFirstQuestion(*session));
    session->Type("<c-t>");
    ASSERT_TRUE(session->WaitFor([&] { return session->Row(24).starts_with("1 "); }));
    session->Type("<c-c>");
    const auto status = HitAnyKey(*session);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->ExitedWith(0));
    EXPECT_EQ(session->Row(24), "") << session->Dump();
    ExpectEmulatorsAgree(*session);
  }
}

TEST(ScreenTruthStop, TheLabelRowLeavesWhileStoppedAndComesBack) {
  auto session = StartMorvelAsAJob();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Type("<c-t>");
  ASSERT_TRUE(session->WaitFor([&] { return session->Row(24).starts_with("1 "); }));
  const std::vector<std::string> before = session->Screen();
  session->SendSignal(SIGTSTP);
  ASSERT_TRUE(session->WaitFor(
      [&] { return SameTermios(session->TermiosNow(), session->TermiosAtStart()); }));
  // The bytes that take it off go before the modes, but may still be on
  // their way to the screen.
  EXPECT_TRUE(session->WaitFor([&] { return session->Row(24).empty(); })) << session->Dump();
  session->SendSignal(SIGCONT);
  ASSERT_TRUE(session->WaitFor([&] { return session->Screen() == before; })) << session->Dump();
  ExpectEmulatorsAgree(*session);
}

// A window of one row: that row is the answer line's, with as much of its
// question as fits, and the label row takes it only while shown. Two and
// three rows keep the question above the label row.
TEST_P(ScreenTruth, AWindowOfOneRowIsDrawnAsOneRow) {
  for (const int columns : {80, 40}) {
    SCOPED_TRACE(columns);
    auto session = Start(1, columns);
    // At 40 columns the fit check breaks each question before its default.
    const std::string bill = columns == 80 ? Question(kBillQuestion, "4.55") : " 4.55 ] ? ";
    const std::string bond = columns == 80 ? Question(kBondQuestion, "4.95") : " 4.95 ] ? ";
    ASSERT_TRUE(session->WaitFor([&] {
      return session->Row(0) == Trimmed(bill) &&
             session->Cursor() == CursorPos{0, static_cast<int>(bill.size())};
    })) << session->Dump();
    session->Type("12");
    ASSERT_TRUE(session->WaitForRowText(0, bill + "12")) << session->Dump();
    session->Type("<c-t>");
    ASSERT_TRUE(session->WaitFor([&] { return session->Row(0).starts_with("1 "); }))
        << session->Dump();
    session->Type("<c-t>");
    ASSERT_TRUE(session->WaitForRowText(0, bill + "12")) << session->Dump();
    session->Type("<enter>");
    ASSERT_TRUE(session->WaitForRowText(0, Trimmed(bond))) << session->Dump();
    EXPECT_EQ(session->Cursor(), (CursorPos{0, static_cast<int>(bond.size())}));
    session->Type("3<enter>");
    ASSERT_TRUE(session->WaitFor([&] { return session->Row(0).ends_with("] ?"); }))
        << session->Dump();
    ExpectEmulatorsAgree(*session);
  }
  for (const int rows : {2, 3}) {
    SCOPED_TRACE(rows);
    auto session = Start(rows, 80);
    const std::string bill = Question(kBillQuestion, "4.55");
    ASSERT_TRUE(AwaitPrompt(*session, rows - 2, bill));
    session->Type("<c-t>");
    ASSERT_TRUE(session->WaitFor([&] { return session->Row(rows - 1).starts_with("1 "); }));
    EXPECT_EQ(session->Row(rows - 2), Trimmed(bill));
    session->Type("<enter>");
    ASSERT_TRUE(AwaitPrompt(*session, rows - 2, Question(kBondQuestion, "4.95")));
    ExpectEmulatorsAgree(*session);
  }
}

INSTANTIATE_TEST_SUITE_P(E2e, ScreenTruth, ::testing::ValuesIn(kRecordingTerms), [](const auto& p) {
  return std::string(p.param).substr(0, p.param.find('-'));
});

}  // namespace
}  // namespace morvel::e2e
