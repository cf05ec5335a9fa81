// The chart on a terminal: morvel-history --plot in a pseudo-terminal at a
// few sizes, its screen replayed into libvterm, tmux, GNU screen and xterm,
// which must all show the same; and the screen held to what the series
// alone say it must show: the latest figures, each model's glyph in every
// column on the row its figure reads as on the scale, in its colour where
// the terminal has colours, and the cursor at the start of the free last row;
// the recession months shaded in blue over the plot where there are colours,
// and marked under it on the time axis always, in the columns the dates put
// them. Where --plot cannot draw, it is a usage error.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "emulators_agree.h"
#include "history/chart_layout.h"
#include "history_run.h"
#include "series_fixture.h"

namespace morvel::history {
namespace {

using e2e::CellLook;
using e2e::CursorPos;
using e2e::PtySession;
using testing::ConstantCsv;
using testing::Date;
using testing::ScratchDirectory;

// Sixty years of constant rates, to the last Friday of June 2024.
const Day kStart = Date("1964-01-01");
const Day kEnd = Date("2024-06-28");

// The palette numbers the chart's colours are sent as.
constexpr int kRed = 1;
constexpr int kGreen = 2;

struct Screen {
  int rows;
  int columns;
  const char* term;
  bool noColour;
};

std::string Name(const ::testing::TestParamInfo<Screen>& info) {
  std::string name = std::to_string(info.param.rows) + "x" + std::to_string(info.param.columns) +
                     "_" + info.param.term + (info.param.noColour ? "_no_colour" : "");
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

class HistoryChart : public ::testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    files_ = {scratch_.Write("bill.csv", ConstantCsv(kStart, kEnd, "4.55")),
              scratch_.Write("bond.csv", ConstantCsv(kStart, kEnd, "4.95")),
              scratch_.Write("funds.csv", ConstantCsv(kStart, kEnd, "5"))};
  }

  // The chart drawn with `options` before the files, on the screen of the
  // test's parameter, once it has ended well and every terminal agrees.
  std::unique_ptr<PtySession> Draw(std::vector<std::string> options) {
    const Screen screen = GetParam();
    std::vector<std::pair<std::string, std::string>> environment = {{"TERM", screen.term}};
    if (screen.noColour) environment.emplace_back("NO_COLOR", "1");
    options.insert(options.end(), files_.begin(), files_.end());
    auto session = testing::StartHistory(options, screen.rows, screen.columns, environment);
    const auto status = session->WaitExit();
    EXPECT_TRUE(status && status->ExitedWith(0)) << session->Dump();
    e2e::ExpectEmulatorsAgree(*session);
    return session;
  }

  ScratchDirectory scratch_;
  std::vector<std::string> files_;
};

// The rows labelled 100 % and 0 %, and where `percent` falls between them.
double RowOf(const PtySession& session, double percent) {
  int top = -1;
  int bottom = -1;
  for (int row = 0; row < session.Rows(); ++row) {
    if (session.Row(row).starts_with("100%")) top = row;
    if (session.Row(row).starts_with("  0%")) bottom = row;
  }
  EXPECT_GE(top, 0) << session.Dump();
  EXPECT_GT(bottom, top) << session.Dump();
  return top + (100.0 - percent) / 100.0 * (bottom - top);
}

TEST_P(HistoryChart, DrawsBothModelsWhereTheirFiguresReadOnTheScale) {
  const Screen screen = GetParam();
  const std::unique_ptr<PtySession> session = Draw({"--plot"});
  if (HasFailure()) return;

  const int rows = screen.rows;
  const int columns = screen.columns;
  EXPECT_EQ(session->Cursor(), (CursorPos{rows - 1, 0})) << session->Dump();
  EXPECT_EQ(session->Row(rows - 1), "");
  EXPECT_EQ(session->Row(rows - 2), columns >= 52
                                        ? "Week to 2024-06-28: model A 49.36 %, model B 23.45 %"
                                        : "2024-06-28: A 49.36 %, B 23.45 %");
  EXPECT_TRUE(session->Row(0).ends_with("+ model A  # model B")) << session->Dump();

  const double rowA = RowOf(*session, 49.36);
  const double rowB = RowOf(*session, 23.45);
  const std::vector<CellLook> cells = session->Cells();
  auto cell = [&](int row, int column) {
    return cells[static_cast<std::size_t>(row * columns + column)];
  };
  for (int column = kLabelColumns; column < columns; ++column) {
    int foundA = -1;
    int foundB = -1;
    for (int row = 1; row < rows - 4; ++row) {
      const CellLook look = cell(row, column);
      if (look.ch == U'+') foundA = row;
      if (look.ch == U'#') foundB = row;
      if (look.ch == U'+' || look.ch == U'#') {
        const int colour = look.ch == U'+' ? kGreen : kRed;
        EXPECT_EQ(look.foreground, screen.noColour ? -1 : colour)
            << "row " << row << ", column " << column;
      }
    }
    EXPECT_LE(std::abs(foundA - rowA), 0.5) << "column " << column << "\n" << session->Dump();
    EXPECT_LE(std::abs(foundB - rowB), 0.5) << "column " << column << "\n" << session->Dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HistoryChart,
                         ::testing::Values(Screen{25, 80, "xterm-256color", false},
                                           Screen{10, 40, "xterm-256color", false},
                                           Screen{40, 132, "screen-256color", false},
                                           Screen{18, 60, "xterm-256color", true}),
                         Name);

// A recession file that knows 1964 to 2024, with a recession through the
// 1990s: from January 1990 to December 1999.
std::string NinetiesRecession() {
  std::string csv = "observation_date,USREC\n";
  for (int year = 1964; year <= 2024; ++year) {
    for (int month = 1; month <= 12; ++month) {
      csv += std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month) + "-01," +
             (year >= 1990 && year <= 1999 ? "1" : "0") + "\n";
    }
  }
  return csv;
}

constexpr int kBlue = 4;

TEST_P(HistoryChart, ShadesTheRecessionMonthsWhereTheirDatesFall) {
  const Screen screen = GetParam();
  const std::unique_ptr<PtySession> session =
      Draw({"--plot", "--recessions", scratch_.Write("usrec.csv", NinetiesRecession())});
  if (HasFailure()) return;

  const int rows = screen.rows;
  const int columns = screen.columns;
  const int axis = rows - 4;
  const std::vector<CellLook> cells = session->Cells();
  auto cell = [&](int row, int column) {
    return cells[static_cast<std::size_t>(row * columns + column)];
  };
  // The weeks run from the 13th Friday of 1964 to 2024-06-28, evenly across
  // the plot's columns: the 1990s lie between these.
  const double first = Date("1964-03-27");
  const double span = kEnd - first + 7;
  const int width = columns - kLabelColumns;
  const double from = (Date("1990-01-05") - first) / span * width;
  const double to = (Date("1999-12-31") + 7 - first) / span * width;
  std::vector<int> marked;
  for (int column = kLabelColumns; column < columns; ++column) {
    const char32_t mark = cell(axis, column).ch;
    if (mark == U'=') marked.push_back(column - kLabelColumns);
    const bool inside = column - kLabelColumns >= from + 1 && column - kLabelColumns < to - 1;
    const bool outside = column - kLabelColumns < from - 1 || column - kLabelColumns >= to + 1;
    if (inside) {
      EXPECT_TRUE(mark == U'=' || mark == U'+') << "column " << column << "\n" << session->Dump();
    }
    if (outside) {
      EXPECT_NE(mark, U'=') << "column " << column << "\n" << session->Dump();
    }
    for (int row = 1; row < axis; ++row) {
      const int background = cell(row, column).background;
      if (screen.noColour) {
        EXPECT_EQ(background, -1) << row << ", " << column;
      } else if (inside) {
        EXPECT_EQ(background, kBlue) << row << ", " << column;
      } else if (outside) {
        EXPECT_EQ(background, -1) << row << ", " << column;
      }
    }
  }
  ASSERT_FALSE(marked.empty()) << session->Dump();
  EXPECT_LE(marked.back() - marked.front() + 1, to - from + 2) << session->Dump();
  if (columns >= 55) {
    EXPECT_TRUE(session->Row(0).ends_with("= recession  + model A  # model B")) << session->Dump();
  }
}

TEST_F(HistoryChart, RefusesATerminalWithoutCursorAddressing) {
  std::vector<std::string> arguments = {"--plot"};
  arguments.insert(arguments.end(), files_.begin(), files_.end());
  auto session = testing::StartHistory(arguments, 25, 80, {{"TERM", "dumb"}});
  const auto status = session->WaitExit();
  ASSERT_TRUE(status && status->ExitedWith(2)) << session->Dump();
  EXPECT_EQ(session->Row(0),
            "morvel-history: --plot needs a terminal that can address the cursor (TERM=dumb)");
}

TEST_F(HistoryChart, RefusesAWindowTooSmallForTheChart) {
  std::vector<std::string> arguments = {"--plot"};
  arguments.insert(arguments.end(), files_.begin(), files_.end());
  auto session = testing::StartHistory(arguments, 9, 80);
  const auto status = session->WaitExit();
  ASSERT_TRUE(status && status->ExitedWith(2)) << session->Dump();
  EXPECT_TRUE(session->Row(0).starts_with(
      "morvel-history: --plot needs a window of at least 10 rows and 40 columns"))
      << session->Dump();
}

}  // namespace
}  // namespace morvel::history
