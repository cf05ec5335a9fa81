// The chart on a window larger than the chart may be: the largest chart,
// at the window's top left, with the cursor at the start of the row below
// it; and on a terminal that tells no size, whatever LINES and COLUMNS
// claim, a chart that is drawn at all rather than a crash.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "history/chart_layout.h"
#include "history_run.h"
#include "series_fixture.h"

namespace morvel::history {
namespace {

using e2e::CursorPos;
using testing::ConstantCsv;
using testing::Date;
using testing::ScratchDirectory;

constexpr char kLatest[] = "Week to 2024-06-28: model A 49.36 %, model B 23.45 %";

class HistoryChartBound : public ::testing::Test {
 protected:
  void SetUp() override {
    const Day start = Date("1964-01-01");
    const Day end = Date("2024-06-28");
    arguments_ = {"--plot", scratch_.Write("bill.csv", ConstantCsv(start, end, "4.55")),
                  scratch_.Write("bond.csv", ConstantCsv(start, end, "4.95")),
                  scratch_.Write("funds.csv", ConstantCsv(start, end, "5"))};
  }
  ScratchDirectory scratch_;
  std::vector<std::string> arguments_;
};

struct Window {
  int rows;
  int columns;
};

// Past the bound in one way at a time, at sizes an emulator can still hold.
TEST_F(HistoryChartBound, AWindowPastTheBoundGetsTheLargestChartAtItsTopLeft) {
  for (const Window window :
       {Window{kLargestChartRows + 80, 100}, Window{40, kLargestChartColumns + 100}}) {
    SCOPED_TRACE(std::to_string(window.rows) + "x" + std::to_string(window.columns));
    auto session = testing::StartHistory(arguments_, window.rows, window.columns);
    const auto status = session->WaitExit(e2e::Millis(20000));
    ASSERT_TRUE(status && status->ExitedWith(0)) << session->Dump();
    // The chart's own last row is the latest week's; the shell goes on below.
    const int rows = std::min(window.rows - 1, kLargestChartRows);
    const int columns = std::min(window.columns, kLargestChartColumns);
    EXPECT_EQ(session->Cursor(), (CursorPos{rows, 0}));
    EXPECT_TRUE(session->Row(0).starts_with("Probability of recession within 12 months"));
    EXPECT_EQ(session->Row(0).size(), static_cast<std::size_t>(columns));
    EXPECT_TRUE(session->Row(0).ends_with("+ model A  # model B"));
    EXPECT_TRUE(session->Row(1).starts_with("100%+"));
    EXPECT_TRUE(session->Row(rows - 4).starts_with("  0%+")) << session->Row(rows - 4);
    EXPECT_EQ(session->Row(rows - 1), kLatest);
    for (int row = 0; row < window.rows; ++row) {
      const std::size_t length = session->Row(row).size();
      EXPECT_LE(length, static_cast<std::size_t>(columns)) << "row " << row;
      if (row >= rows) {
        EXPECT_EQ(length, 0u) << "row " << row;
      }
    }
  }
}

// The row and column of the last cursor address the chart sent, from 1 as
// xterm's control counts them; and the largest row it addressed.
struct Addressed {
  int lastRow = 0;
  int lastColumn = 0;
  int largestRow = 0;
};
Addressed AddressesIn(const std::string& transcript) {
  static const std::regex kAddress("\x1b\\[([0-9]+);([0-9]+)H");
  Addressed addressed;
  for (auto match = std::sregex_iterator(transcript.begin(), transcript.end(), kAddress);
       match != std::sregex_iterator(); ++match) {
    addressed.lastRow = std::stoi((*match)[1]);
    addressed.lastColumn = std::stoi((*match)[2]);
    addressed.largestRow = std::max(addressed.largestRow, addressed.lastRow);
  }
  return addressed;
}

// A terminal that tells no size: LINES and COLUMNS as large as a window can
// be are held to the bound; larger ones are no window size at all, and the
// entry's 24 by 80 is drawn.
TEST_F(HistoryChartBound, ATerminalThatTellsNoSizeGetsABoundedChartWhateverTheVariablesClaim) {
  const struct {
    const char* claimed;
    int chartRows;
  } cases[] = {{"65535", kLargestChartRows}, {"100000", 23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.claimed);
    e2e::SessionOptions options;
    options.program = MORVEL_HISTORY_BINARY_PATH;
    options.arguments = arguments_;
    options.reportsNoSize = true;
    options.environment = {{"LINES", c.claimed}, {"COLUMNS", c.claimed}};
    options.keepTranscript = true;
    e2e::PtySession session(options);
    const auto status = session.WaitExit(e2e::Millis(20000));
    ASSERT_TRUE(status && status->ExitedWith(0)) << session.Dump();
    const Addressed addressed = AddressesIn(session.Transcript());
    EXPECT_EQ(addressed.lastRow, c.chartRows + 1);
    EXPECT_EQ(addressed.lastColumn, 1);
    EXPECT_EQ(addressed.largestRow, c.chartRows + 1);
    if (c.chartRows < session.Rows()) {
      EXPECT_EQ(session.Row(c.chartRows - 1), kLatest);
    }
  }
}

}  // namespace
}  // namespace morvel::history
