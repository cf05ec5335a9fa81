// The endings other than the normal one: a fault's report and status 255,
// the break key and Ctrl+C with "*Break*" and status 0, each followed by the
// "Hit any key" step when the keyboard and the screen are the terminal.

#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace morvel::e2e {
namespace {

struct FaultCase {
  std::string name;
  std::vector<std::string> answers;  // to the questions in turn, the last one faults
  std::string message;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class Faults : public ::testing::TestWithParam<FaultCase> {};

// The answer row, an empty row (the report begins with a line end), the
// report, an empty row, "Hit any key ...". The key is not echoed; the
// program then ends with status 255.
TEST_P(Faults, ReportThenHitAnyKeyThenStatus255) {
  const FaultCase& c = GetParam();
  const std::vector<std::string> prompts = {Question(kBillQuestion, "4.55"),
                                            Question(kBondQuestion, "4.95"),
                                            Question(kFundsQuestion, "5")};
  auto session = StartMorvel();
  for (std::size_t i = 0; i < c.answers.size(); ++i) {
    ASSERT_TRUE(AwaitPrompt(*session, 13 + static_cast<int>(i), prompts[i]));
    session->Type(c.answers[i] + "<enter>");
  }
  ASSERT_TRUE(session->WaitForText(kHitAnyKey)) << session->Dump();
  const int r = 13 + static_cast<int>(c.answers.size()) - 1;
  EXPECT_EQ(session->Row(r + 1), "") << session->Dump();
  EXPECT_TRUE(std::regex_match(session->Row(r + 2), FaultLine(c.message))) << session->Dump();
  EXPECT_EQ(session->Row(r + 3), "");
  EXPECT_EQ(session->Row(r + 4), kHitAnyKey);
  EXPECT_EQ(session->Cursor(), (CursorPos{r + 4, 31}));
  EXPECT_FALSE(session->Ended()) << "ended before a key was pressed";

  const auto status = HitAnyKey(*session);
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->ExitedWith(255)) << status->Describe();
  EXPECT_EQ(session->Row(r + 4), kHitAnyKey) << "the key is not echoed";
  EXPECT_EQ(session->Cursor(), (CursorPos{r + 5, 0}));
}

INSTANTIATE_TEST_SUITE_P(E2e, Faults,
                         ::testing::Values(
                             // "%" after a number with a fraction.
                             FaultCase{"TypeMismatch", {"4.5 %"}, "Type mismatch"},
                             // Beyond the 32-bit range at the store of the answer.
                             FaultCase{"OverflowAtStore", {"1E39"}, "Overflow"},
                             // Both indices beyond the normal distribution's range.
                             FaultCase{"OverflowInModel", {"", "20000", ""}, "Overflow"}),
                         [](const auto& p) { return p.param.name; });

// On the bottom row of the text area the report's line ends scroll the text
// area like any other, and the last row stays clear.
TEST(FaultReport, AtTheBottomRowScrollsIntoView) {
  auto session = StartMorvel();
  ASSERT_TRUE(FirstPassWithDefaults(*session));
  session->Type("y<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 23, Question(kBillQuestion, "4.55")));
  session->Type("4.5 %<enter>");
  ASSERT_TRUE(session->WaitForRowText(23, kHitAnyKey)) << session->Dump();
  EXPECT_EQ(session->Row(19), Question(kBillQuestion, "4.55") + "4.5 %");
  EXPECT_EQ(session->Row(20), "");
  EXPECT_TRUE(std::regex_match(session->Row(21), FaultLine("Type mismatch"))) << session->Dump();
  EXPECT_EQ(session->Row(22), "");
  EXPECT_EQ(session->Row(24), "");
  const auto status = HitAnyKey(*session);
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->ExitedWith(255)) << status->Describe();
}

TEST(HitAnyKey, IgnoresKeysTypedBeforeItWasShown) {
  auto session = StartMorvel();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  // The keys after Enter arrive with it, long before the message.
  session->Burst("4.5 %<enter>xyz");
  ASSERT_TRUE(session->WaitForText(kHitAnyKey)) << session->Dump();
  session->WaitQuiet(Millis(500));
  EXPECT_FALSE(session->Ended()) << "a key typed ahead answered \"Hit any key\"";
  const auto status = HitAnyKey(*session);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->ExitedWith(255)) << status->Describe();
}

// A break writes "*Break*" at the cursor with no line end before it; Ctrl+C
// first moves the cursor behind the typed text.
struct BreakCase {
  std::string name;
  std::string typed;  // typed at the first question before the break
  bool bySignal;      // the break key (SIGINT) rather than Ctrl+C in the line
  std::string answerRow;
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

class Breaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(Breaks, BreakTextThenHitAnyKeyThenStatus0) {
  const BreakCase& c = GetParam();
  auto session = StartMorvel();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  session->Type(c.typed);
  if (c.bySignal) {
    session->SendSignal(SIGINT);
  } else {
    session->Type("<c-c>");
  }
  ASSERT_TRUE(session->WaitForText(kHitAnyKey)) << session->Dump();
  EXPECT_EQ(session->Row(13), Question(kBillQuestion, "4.55") + c.answerRow) << session->Dump();
  EXPECT_EQ(session->Row(14), kHitAnyKey);
  EXPECT_FALSE(session->Ended()) << "ended before a key was pressed";
  const auto status = HitAnyKey(*session);
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  EXPECT_EQ(session->Cursor(), (CursorPos{15, 0}));
}

INSTANTIATE_TEST_SUITE_P(E2e, Breaks,
                         ::testing::Values(BreakCase{"SigintWhileWaiting", "", true, "*Break*"},
                                           BreakCase{"SigintAfterTypedText", "12", true,
                                                     "12*Break*"},
                                           BreakCase{"CtrlC", "4.5", false, "4.5*Break*"},
                                           BreakCase{"CtrlCWithCursorInsideTheText",
                                                     "4.5<home><right>", false, "4.5*Break*"}),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace morvel::e2e
