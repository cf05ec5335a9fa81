// Windows taller and wider than the 80 x 25 of old: a tall monitor with a
// small font has 600 rows and more. The program uses the whole window up to
// 4096 rows and columns (its label row on the window's last row, its text
// area scrolling every row above), draws a larger window in its top left
// 4096 x 4096, and at the end, whatever the size, leaves the terminal
// scrolling its whole window, as the next program (`seq 1 2000`) expects.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>

#include "e2e_support.h"

namespace morvel::e2e {
namespace {

constexpr int kLargestScreen = 4096;

// Whether a line feed on the window's last row scrolls the whole window, as a
// program that comes after finds it: one writes "A" on the last row, then a
// line feed and "B".
::testing::AssertionResult WholeWindowScrolls(PtySession& s) {
  const int last = s.Rows() - 1;
  s.WriteFromAnotherProgram("\x1b[" + std::to_string(last + 1) + ";1HA\r\nB");
  if (!s.WaitFor([&] { return s.RawRow(last).starts_with("B"); })) {
    return ::testing::AssertionFailure() << "the probe was not drawn\n" << s.Dump();
  }
  if (!s.RawRow(last - 1).starts_with("A")) {
    return ::testing::AssertionFailure()
           << "a scroll region is left: row " << last - 1 << " is \"" << s.Row(last - 1) << "\"\n"
           << s.Dump();
  }
  return ::testing::AssertionSuccess();
}

struct Window {
  int rows;
  int columns;
};

void PrintTo(const Window& w, std::ostream* os) { *os << w.rows << "x" << w.columns; }

class TallWindow : public ::testing::TestWithParam<Window> {};

// A pass with the label row shown: it stands on the window's last row (or
// the last of the screen's 4096), the reports scroll nothing away yet, and
// after the end the whole window scrolls.
TEST_P(TallWindow, UsesItWholeAndLeavesItScrollingWhole) {
  const Window window = GetParam();
  auto session = StartMorvel(window.rows, window.columns);
  PtySession& s = *session;
  ASSERT_TRUE(AwaitFirstQuestion(s));
  s.Type("<c-t>");
  const int labelRow = std::min(window.rows, kLargestScreen) - 1;
  ASSERT_TRUE(s.WaitFor([&] { return s.Row(labelRow).starts_with("1"); })) << s.Dump();
  // Its ten fields share the screen's width: the last starts nine tenths in.
  const auto lastField =
      static_cast<std::size_t>(std::min(window.columns, kLargestScreen) / 10 * 9);
  EXPECT_EQ(s.RawRow(labelRow).substr(lastField, 2), "10") << s.Row(labelRow).size();
  for (int row = labelRow + 1; row < window.rows; ++row) {
    ASSERT_EQ(s.Row(row), "") << "row " << row << ", past the largest screen, stays blank";
  }
  s.Type("5<enter>");
  ASSERT_TRUE(AwaitPrompt(s, 14, Question(kBondQuestion, "4.95")));
  s.Type("4.5<enter>");
  ASSERT_TRUE(AwaitPrompt(s, 15, Question(kFundsQuestion, "5")));
  s.Type("5.25<enter>");
  ASSERT_TRUE(AwaitPrompt(s, 21, kAgainQuestion));
  EXPECT_EQ(s.Row(17), ReportA(" 74.22"));
  EXPECT_EQ(s.Row(19), ReportB(" 51.89"));
  EXPECT_TRUE(s.Row(labelRow).starts_with("1")) << s.Dump();
  s.Type("n<enter>");
  const auto status = s.WaitExit();
  ASSERT_TRUE(status) << s.Dump();
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  EXPECT_EQ(s.Row(labelRow), "") << "the label row is taken off the screen";
  EXPECT_EQ(s.Cursor(), (CursorPos{22, 0}));
  EXPECT_TRUE(WholeWindowScrolls(s));
}

INSTANTIATE_TEST_SUITE_P(E2e, TallWindow,
                         ::testing::Values(Window{600, 80}, Window{kLargestScreen, 100},
                                           Window{kLargestScreen + 200, 80}, Window{30, 5000}),
                         [](const auto& test) {
                           return std::to_string(test.param.rows) + "x" +
                                  std::to_string(test.param.columns);
                         });

// A window that outgrows the screen in the middle of an answer, and a
// terminating signal there: the end scrolls the whole window too.
TEST(TallWindow, ASignalAfterAResizePastTheBoundLeavesItScrollingWhole) {
  auto session = StartMorvel(25, 80);
  PtySession& s = *session;
  ASSERT_TRUE(AwaitFirstQuestion(s));
  s.Type("4.2");
  s.Resize(kLargestScreen + 50, 80);
  ASSERT_TRUE(s.WaitForRowText(13, Question(kBillQuestion, "4.55") + "4.2")) << s.Dump();
  ASSERT_TRUE(s.WaitQuiet(Millis(200)));
  s.SendSignal(SIGTERM);
  const auto status = s.WaitExit();
  ASSERT_TRUE(status) << s.Dump();
  EXPECT_TRUE(status->KilledBy(SIGTERM)) << status->Describe();
  EXPECT_TRUE(WholeWindowScrolls(s));
}

}  // namespace
}  // namespace morvel::e2e
