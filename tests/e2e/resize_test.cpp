// The window resized while the calculator runs, and the job stopped and
// continued: the screen is drawn again at the size the terminal has, the
// scroll region and the label row stay true, and nothing typed is lost.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "emulators_agree.h"

namespace morvel::e2e {
namespace {

const std::string kSeventy(70, 'x');

std::string Cut(const std::string& text, int columns) {
  return Trimmed(text.substr(0, static_cast<std::size_t>(columns)));
}

// Each test runs under every recording TERM, and the real terminals replay
// what it recorded, resized where it was.
class Resize : public ::testing::TestWithParam<std::string> {
 protected:
  std::unique_ptr<PtySession> Start() { return StartMorvelUnder(GetParam()); }
};

// Shrinking while the answer runs over two rows: the lines above wrap at the
// new width, the question and its line are laid over the rows they need
// there, and editing goes on at the new width.
TEST_P(Resize, SmallerWhileTheAnswerLineWrapsLaysItOutAgain) {
  auto session = Start();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Type("<c-t>");
  session->Burst(kSeventy);
  ASSERT_TRUE(session->WaitForCursor({14, 39})) << session->Dump();
  session->Resize(20, 60);
  // Two banner lines of 69 and 76 characters take two rows each; then the
  // question of 49 columns and 70 characters: 11 on its row, 59 on the next.
  ASSERT_TRUE(session->WaitForCursor({16, 59})) << session->Dump();
  EXPECT_EQ(session->Row(9), Cut(kBannerExceptAddress[9], 60)) << "wrapped at the new width";
  EXPECT_EQ(session->Row(10), kBannerExceptAddress[9].substr(60));
  EXPECT_EQ(session->Row(12), Cut(kBannerExceptAddress[11], 60));
  EXPECT_EQ(session->Row(13), kBannerExceptAddress[11].substr(60));
  EXPECT_EQ(session->Row(14), "");
  EXPECT_EQ(session->Row(15), Question(kBillQuestion, "4.55") + std::string(11, 'x'));
  EXPECT_EQ(session->Row(16), std::string(59, 'x'));
  EXPECT_EQ(session->Row(19).substr(0, 3), "1  ") << "the label row on the new last row";

  session->Type("<home><ins>AB");
  ASSERT_TRUE(session->WaitForRowText(17, "x")) << session->Dump();
  EXPECT_EQ(session->Row(15), Question(kBillQuestion, "4.55") + "AB" + std::string(9, 'x'));
  EXPECT_EQ(session->Row(16), std::string(60, 'x'));
  EXPECT_EQ(session->Cursor(), (CursorPos{15, 51}));
  ExpectEmulatorsAgree(*session);
}

// Growing at a question with the label row shown: the label row goes to the
// new last row and the text area below it stays clear of it.
TEST_P(Resize, LargerWithTheLabelRowShownKeepsItOnTheLastRow) {
  auto session = Start();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Type("<c-t>");
  session->Resize(30, 100);
  ASSERT_TRUE(session->WaitFor([&] { return session->Row(29).starts_with("1         2"); }))
      << session->Dump();
  EXPECT_EQ(session->Row(13), Trimmed(Question(kBillQuestion, "4.55")));
  EXPECT_EQ(session->Cursor(), (CursorPos{13, 49}));
  // A second pass scrolls the text area, and nothing into the label row.
  for (int i = 0; i < 3; ++i) session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 21, kAgainQuestion));
  for (int i = 0; i < 4; ++i) session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 28, kAgainQuestion)) << session->Dump();
  EXPECT_TRUE(session->Row(29).starts_with("1         2")) << session->Dump();
  ExpectEmulatorsAgree(*session);
}

// Away and back: the scroll region is set again, so the text area still
// scrolls above the label row, and hiding the row blanks that row alone.
TEST_P(Resize, AwayAndBackKeepsTheScrollRegion) {
  auto session = Start();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Type("<c-t>");
  session->Resize(24, 80);
  ASSERT_TRUE(session->WaitForRowText(23, "1       2")) << session->Dump();
  session->Resize(25, 80);
  ASSERT_TRUE(session->WaitForRowText(24, "1       2")) << session->Dump();
  ASSERT_TRUE(FirstPass(*session));
  for (int i = 0; i < 3; ++i) session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 23, Question(kFundsQuestion, "5"))) << session->Dump();
  session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 23, kAgainQuestion)) << session->Dump();
  EXPECT_TRUE(session->Row(24).starts_with("1       2")) << session->Dump();
  session->Type("<c-t>");
  ASSERT_TRUE(session->WaitForRowText(24, "")) << session->Dump();
  EXPECT_EQ(session->Row(23), Trimmed(kAgainQuestion));
  ExpectEmulatorsAgree(*session);
}

// Keys typed while the window is being dragged all reach the answer line.
TEST_P(Resize, KeysTypedDuringABurstOfResizesAreKept) {
  auto session = Start();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  for (int i = 0; i < 10; ++i) {
    session->Resize(25 - i % 3, 80 + i);
    session->Write(std::string(1, static_cast<char>('0' + i)));
  }
  session->Resize(25, 80);
  ASSERT_TRUE(session->WaitForRowText(13, Question(kBillQuestion, "4.55") + "0123456789"))
      << session->Dump();
  EXPECT_EQ(session->Cursor(), (CursorPos{13, 59}));
  ExpectEmulatorsAgree(*session);
}

INSTANTIATE_TEST_SUITE_P(E2e, Resize, ::testing::ValuesIn(kRecordingTerms), [](const auto& p) {
  return std::string(p.param).substr(0, p.param.find('-'));
});

// Stopped and continued: the terminal is put back meanwhile, then taken again
// and the whole screen drawn, in the mode and shape it had.
TEST(StopAndContinue, TheCalculatorComesBackAsItWas) {
  auto session = StartMorvelAsAJob();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Type("12<ins>");
  ASSERT_TRUE(session->WaitFor([&] { return session->Shape() == CursorShape::Block; }));
  const std::vector<std::string> before = session->Screen();
  session->SendSignal(SIGTSTP);
  ASSERT_TRUE(session->WaitFor([&] {
    return SameTermios(session->TermiosNow(), session->TermiosAtStart());
  })) << "the terminal is put back while stopped";
  session->WriteFromAnotherProgram("\r\n[1]+  Stopped                 morvel\r\n$ fg\r\n");
  session->SendSignal(SIGCONT);
  ASSERT_TRUE(session->WaitFor([&] {
    return !SameTermios(session->TermiosNow(), session->TermiosAtStart()) &&
           session->Screen() == before;
  })) << session->Dump();
  EXPECT_EQ(session->Shape(), CursorShape::Block) << "insert mode's cursor";
  session->Type("3<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 14, Question(kBondQuestion, "4.95"))) << session->Dump();
  EXPECT_EQ(session->Row(13), Question(kBillQuestion, "4.55") + "123");
  ExpectEmulatorsAgree(*session);
}

}  // namespace
}  // namespace morvel::e2e
