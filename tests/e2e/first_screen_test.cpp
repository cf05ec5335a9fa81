// The screen as the calculator first shows it, at the usual size and on a
// narrow terminal where the console's fit check moves items to the next row.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "e2e_support.h"
#include "emulators_agree.h"

namespace morvel::e2e {
namespace {

// The width, and the TERM the program is given.
class FirstScreen : public ::testing::TestWithParam<std::tuple<int, std::string>> {};

// At 76 columns the last banner line exactly fills its row; the line end
// after it must not leave an empty row, so the screen is the same as at 80.
TEST_P(FirstScreen, BannerThenFirstQuestionWithItsDefault) {
  const auto& [columns, term] = GetParam();
  auto session = StartMorvelUnder(term, 25, columns);
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  ASSERT_TRUE(session->WaitQuiet(Millis(100)));

  ExpectBanner(*session);
  EXPECT_EQ(session->Row(12), "");
  EXPECT_EQ(session->Row(13), Trimmed(Question(kBillQuestion, "4.55")));
  EXPECT_EQ(session->Cursor(), (CursorPos{13, 49}));
  for (int row = 14; row < 25; ++row) EXPECT_EQ(session->Row(row), "") << "row " << row;
  EXPECT_TRUE(session->CursorVisible());
  EXPECT_EQ(session->Bells(), 0);
  ExpectEmulatorsAgree(*session);
}

INSTANTIATE_TEST_SUITE_P(E2e, FirstScreen,
                         ::testing::Combine(::testing::Values(80, 76),
                                            ::testing::ValuesIn(AllRecordingTerms())),
                         [](const auto& test) {
                           std::string name = std::to_string(std::get<0>(test.param)) + "_" +
                                              std::get<1>(test.param);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(Start, OnAClearedScreen) {
  // Whatever was on the terminal before is gone, and the banner begins at
  // the top-left corner however the cursor stood.
  SessionOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", "printf 'old text\\033[20;30Hmore'; exec \"$0\"", MorvelBinary()};
  options.keepTranscript = true;
  PtySession session(options);
  ASSERT_TRUE(AwaitFirstQuestion(session));
  ExpectBanner(session);
  for (int row = 14; row < 25; ++row) EXPECT_EQ(session.Row(row), "") << session.Dump();
  ExpectEmulatorsAgree(session);
}

// The text area is every row but the last, whatever the height: on a
// 10-row terminal the banner scrolls away above a blank last row.
TEST(Start, ShortTerminalScrollsTheRowsAboveTheLast) {
  auto session = StartMorvel(10, 80);
  ASSERT_TRUE(AwaitPrompt(*session, 8, Question(kBillQuestion, "4.55")));
  std::vector<std::string> expected(kBannerExceptAddress.begin() + kAddressRow + 1,
                                    kBannerExceptAddress.end());
  expected.push_back("");
  EXPECT_EQ(session->RowRange(1, 7), expected);
  EXPECT_TRUE(std::regex_match(session->Row(0), kAddressLine)) << session->Dump();
  EXPECT_EQ(session->Row(9), "");
  ExpectEmulatorsAgree(*session);
}

// 40 columns: the long banner lines wrap, " 4.55 " no longer fits after
// "... (%) [" and moves to the next row, and so do the report's tails.
TEST(Start, NarrowTerminalMovesItemsThatDoNotFit) {
  auto session = StartMorvel(25, 40);
  const std::string billPrompt = " 4.55 ] ? ";
  ASSERT_TRUE(AwaitPrompt(*session, 18, billPrompt));
  const std::vector<std::string> first = {
      " MORVEL v1.4, 17 November 2006",
      "",
      " PROBABILITY OF RECESSION IN NEXT 12 MON",
      "THS CALCULATOR",
      " MORVEL'S MODEL A & B",
      "",
  };
  EXPECT_EQ(session->RowRange(0, 5), first);
  const std::vector<std::string> rest = {
      " 10 YEAR YIELD RATE:    $UST10Y & $TNX",
      " 3 MONTH YIELD RATE:    $UST3M",
      " 3 MONTH DISCOUNT RATE: $IRX",
      " CALCULATIONS NEED A 13 WEEK OR 3 MONTH",
      "MOVING AVERAGE OF $TNX & $IRX",
      "",
      " 13 WEEK M.A. MODEL B VALUES > 50% TO 55",
      "% INDICATE THERE WILL BE A RECESSION",
      "",
      "ENTER 3 MONTH TREASURY BILL YIELD (%) [",
      " 4.55 ] ?",
  };
  EXPECT_EQ(session->RowRange(8, 18), rest);
  // The address line wraps at the 40th column wherever the address ends.
  EXPECT_EQ(session->Row(6), " GET 13 WEEK MOVING AVERAGES AT WWW.STOC") << session->Dump();

  session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 20, " 4.95 ] ? "));
  session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 21, Question(kFundsQuestion, "5")));
  session->Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(*session, 23, kAgainQuestion)) << session->Dump();
  // The text area has scrolled by two rows.
  std::vector<std::string> pass = testing::kFortyColumnPass;
  pass.insert(pass.end(), {"DO AGAIN (Y/N) [ Y ] ?", ""});
  EXPECT_EQ(session->RowRange(11, 24), pass);
  ExpectEmulatorsAgree(*session);
}

}  // namespace
}  // namespace morvel::e2e
