// Whole passes of the calculator: the questions, the report, the again-
// question, and how the answers to it end the program or go on.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "emulators_agree.h"

namespace morvel::e2e {
namespace {

class PassesUnder : public ::testing::TestWithParam<std::string> {};

TEST_P(PassesUnder, StartValuesGiveTheFirstReportAndNEnds) {
  auto session = StartMorvelUnder(GetParam());
  ASSERT_TRUE(FirstPassWithDefaults(*session));

  const std::vector<std::string> expected = {
      "",
      Trimmed(Question(kBillQuestion, "4.55")),
      Trimmed(Question(kBondQuestion, "4.95")),
      Trimmed(Question(kFundsQuestion, "5")),
      "",
      ReportA(" 49.36"),
      "",
      ReportB(" 23.45"),
      "",
      Trimmed(kAgainQuestion),
  };
  EXPECT_EQ(session->RowRange(12, 21), expected);
  ExpectEmulatorsAgree(*session);

  session->Type("n<enter>");
  const auto status = session->WaitExit();
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  // The answer stays on screen; after the normal end nothing more is written.
  EXPECT_EQ(session->Row(21), std::string(kAgainQuestion) + "n");
  EXPECT_EQ(session->Cursor(), (CursorPos{22, 0}));
  EXPECT_EQ(session->RowRange(22, 24), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(session->Bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(E2e, PassesUnder, ::testing::ValuesIn(AllRecordingTerms()),
                         [](const auto& test) {
                           std::string name = test.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

struct Pass {
  std::string bill, bond, funds;  // typed
  std::string reportA, reportB;   // the fixed fields
  std::string again;              // typed to the again-question
};

// The model table typed in, one pass per row. Each pass offers the rates of
// the pass before as its defaults, and the again-answers "y", "Y" and an
// empty line go on, while "yes" ends.
TEST(Passes, ModelTableTypedInOverFivePasses) {
  const std::vector<Pass> passes = {
      {"4.55", "4.95", "5", " 49.36", " 23.45", "y"}, {"5", "4.5", "5.25", " 74.22", " 51.89", "Y"},
      {"1", "4", "1", "  2.62", "  0.00", ""},        {"3", "3", "3", " 61.03", " 13.14", "y"},
      {"8", "2", "8", "100.00", "100.00", "yes"},
  };
  auto session = StartMorvel();
  std::string bill = "4.55", bond = "4.95", funds = "5";
  std::string previousAgain;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    SCOPED_TRACE("pass " + std::to_string(i + 1));
    const Pass& pass = passes[i];
    // The first pass starts below the banner; later ones at the bottom row
    // of the text area, which scrolls.
    const int questionRow = i == 0 ? 13 : 23;
    ASSERT_TRUE(AwaitPrompt(*session, questionRow, Question(kBillQuestion, bill)));
    session->Type(pass.bill + "<enter>");
    ASSERT_TRUE(AwaitPrompt(*session, i == 0 ? 14 : 23, Question(kBondQuestion, bond)));
    session->Type(pass.bond + "<enter>");
    ASSERT_TRUE(AwaitPrompt(*session, i == 0 ? 15 : 23, Question(kFundsQuestion, funds)));
    session->Type(pass.funds + "<enter>");
    const int againRow = i == 0 ? 21 : 23;
    ASSERT_TRUE(AwaitPrompt(*session, againRow, kAgainQuestion));

    std::vector<std::string> expected;
    if (i > 0) expected.push_back(Trimmed(kAgainQuestion + previousAgain));
    expected.insert(expected.end(), {
                                        "",
                                        Question(kBillQuestion, bill) + pass.bill,
                                        Question(kBondQuestion, bond) + pass.bond,
                                        Question(kFundsQuestion, funds) + pass.funds,
                                        "",
                                        ReportA(pass.reportA),
                                        "",
                                        ReportB(pass.reportB),
                                        "",
                                        Trimmed(kAgainQuestion),
                                    });
    const int first = againRow - static_cast<int>(expected.size()) + 1;
    EXPECT_EQ(session->RowRange(first, againRow), expected);
    EXPECT_EQ(session->Row(24), "") << "the last row never scrolls";
    if (i + 1 == passes.size()) ExpectEmulatorsAgree(*session);

    session->Type(pass.again + "<enter>");
    bill = pass.bill;
    bond = pass.bond;
    funds = pass.funds;
    previousAgain = pass.again;
  }
  const auto status = session->WaitExit();
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  // Enter on the bottom row scrolled the text area once more.
  EXPECT_EQ(session->Row(22), std::string(kAgainQuestion) + "yes");
}

// Each question offers the value last used in the free number form: a
// negative one shows its sign inside the bracket, a small one its exponent.
TEST(Passes, DefaultsOfTheNextPassInTheFreeNumberForm) {
  auto session = StartMorvel();
  ASSERT_TRUE(FirstPass(*session, "-1.5", "-1.25", "1e-8"));
  session->Type("<enter>");
  const std::string bill = std::string(kBillQuestion) + " [-1.5 ] ? ";
  ASSERT_TRUE(AwaitPrompt(*session, 23, bill));
  session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 23, std::string(kBondQuestion) + " [-1.25 ] ? "));
  session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 23, Question(kFundsQuestion, "1E-08")));
  ExpectEmulatorsAgree(*session);
}

// Other answers to the again-question that end the program.
TEST(Passes, AgainAnswersOtherThanYEnd) {
  for (const std::string answer : {"N", "YES", "x"}) {
    SCOPED_TRACE(answer);
    auto session = StartMorvel();
    ASSERT_TRUE(FirstPassWithDefaults(*session));
    // The screens before the answers are all the same.
    if (answer == "N") ExpectEmulatorsAgree(*session);
    session->Type(answer + "<enter>");
    const auto status = session->WaitExit();
    ASSERT_TRUE(status) << session->Dump();
    EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  }
}

}  // namespace
}  // namespace morvel::e2e
