/*
 * Checks the parts of the bench that turn text and counts into figures, with fixed inputs and
 * without starting a program. The /proc parsers get file contents as strings and must yield either
 * the whole set of figures or nothing. The later tests cover which keys work at a row edge, how
 * medians are formed, how key costs become a verdict, and how terminal output is shown.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/key_cost.h"
#include "bench/proc_counters.h"
#include "bench/results_table.h"

namespace morvel::bench {
namespace {

TEST(ProcStat, FindsTheFieldsAfterANameThatHoldsParenthesesAndBlanks) {
  // The program name here is "odd) S 1 (name", so the fields start after the last closing
  // parenthesis. A parser that stopped at the first one would report state S instead of R and read
  // every later field from the wrong place.
  const auto stat = ParseStat(
      "4242 (odd) S 1 (name) R 1 4242 4242 0 -1 4194560 120 0 0 0 17 5 0 0 20 0 1 0 99 0 0\n");
  ASSERT_TRUE(stat);
  EXPECT_EQ(stat->state, 'R');
  EXPECT_EQ(stat->utime, 17u);
  EXPECT_EQ(stat->stime, 5u);
  EXPECT_EQ(stat->ticks(), 22u);
  EXPECT_EQ(stat->minorFaults, 120u);
  EXPECT_EQ(stat->majorFaults, 0u);
}

TEST(ProcStat, RefusesTextItCannotRead) {
  // Three ways to be unreadable: no text, too few fields after the name, and no parentheses around
  // the name.
  for (const char* text :
       {"", "4242 (morvel) S 1 2 3", "4242 morvel S 1 2 3 4 5 6 7 8 9 10 11 12"}) {
    EXPECT_FALSE(ParseStat(text)) << text;
  }
}

TEST(ProcIo, ReadsTheFourCountersAndRefusesAFileWithoutThem) {
  const auto io = ParseIo(
      "rchar: 3301\nwchar: 812\nsyscr: 14\nsyscw: 9\nread_bytes: 0\nwrite_bytes: 0\n"
      "cancelled_write_bytes: 0\n");
  ASSERT_TRUE(io);
  EXPECT_EQ(io->rchar, 3301u);
  EXPECT_EQ(io->wchar, 812u);
  EXPECT_EQ(io->syscr, 14u);
  EXPECT_EQ(io->syscw, 9u);
  // "syscw" must not be taken from "cancelled_syscw" or the like.
  EXPECT_FALSE(ParseIo("rchar: 1\nwchar: 2\nsyscr: 3\ncancelled_syscw: 4\n"));
}

TEST(ProcSyscall, TellsABlockedCallFromARunningTask) {
  EXPECT_EQ(ParseSyscallNumber("7 0x55d0 0x1 0xffffffff 0x0 0x0 0x0 0x7ffd 0x7f12\n"), 7);
  EXPECT_FALSE(ParseSyscallNumber("running\n"));
  // The kernel writes -1 for a task that is blocked outside a system call, so there is no call
  // number to return.
  EXPECT_FALSE(ParseSyscallNumber("-1 0x7ffd 0x7f12\n"));
  EXPECT_TRUE(IsInputWait(7));     // poll
  EXPECT_FALSE(IsInputWait(230));  // clock_nanosleep: asleep, but not for the keyboard
}

TEST(ProcStatus, ReadsTheContextSwitches) {
  const auto figures = ParseSwitches(
      "Name:\tmorvel\nvoluntary_ctxt_switches:\t12\nnonvoluntary_ctxt_switches:\t3\n");
  ASSERT_TRUE(figures);
  EXPECT_EQ(figures->voluntarySwitches, 12u);
  EXPECT_EQ(figures->involuntarySwitches, 3u);
}

TEST(ProcStatus, ReadsTheResidentSetAndNotItsNeighbours) {
  // A real file's order: the peak comes first, the parts of the set after.
  EXPECT_EQ(ParseResidentKiB("Name:\tmorvel\nVmHWM:\t    1040 kB\nVmRSS:\t     976 kB\n"
                             "RssAnon:\t     132 kB\nRssFile:\t     844 kB\n"),
            976u);
  // A kernel thread has no VmRSS line.
  EXPECT_FALSE(ParseResidentKiB("Name:\tkthreadd\nRssAnon:\t 0 kB\nThreads:\t1\n"));
}

TEST(ProcStatus, ReadsTheResidentSetsParts) {
  const auto resident = ParseResident(
      "Name:\tmorvel\nVmHWM:\t    1040 kB\nVmRSS:\t     976 kB\nRssAnon:\t     132 kB\n"
      "RssFile:\t     844 kB\nRssShmem:\t       0 kB\n");
  ASSERT_TRUE(resident);
  EXPECT_EQ(resident->total, 976u);
  EXPECT_EQ(resident->anon, 132u);
  EXPECT_EQ(resident->file, 844u);
  // Without the RssFile line there is no result at all, rather than a total with a part left at
  // zero. In the full text above the parts add up: 132 + 844 + 0 = 976.
  EXPECT_FALSE(ParseResident("Name:\tmorvel\nVmRSS:\t     976 kB\nRssAnon:\t     132 kB\n"));
}

// The first answer line starts behind a 49-column question: 31 cells are left
// on its row, and line position 31 is the first cell of the next row.
TEST(LineGeometry, SortsKeysByWhetherTheyWorkAtARowEdge) {
  // Position p lies in column (49 + p) % 80: 30 is column 79, the last one, and 31 is column 0 of
  // the next row.
  const LineGeometry line{49, 80};
  struct Case {
    const char* what;
    std::size_t before, after;
    std::optional<std::size_t> cell;
    bool atEdge;
  };
  // The cell is the one a key fills or empties: the old position for an append, the new one for
  // Backspace. Left changes no cell, so only its two positions can make it an edge case.
  const Case cases[] = {
      {"append short of the last column", 29, 30, 29, false},
      {"append into the last column", 30, 31, 30, true},
      {"append into the next row's first column", 31, 32, 31, true},
      {"append on the next row", 32, 33, 32, false},
      {"Backspace from the next row's second cell", 32, 31, 31, true},
      {"Backspace from the next row's first cell", 31, 30, 30, true},
      {"Backspace inside a row", 40, 39, 39, false},
      {"Left across the edge", 31, 30, std::nullopt, true},
      {"Left inside a row", 40, 39, std::nullopt, false},
      {"append at the first column of the first row", 0, 1, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line.AtRowEdge(c.before, c.after, c.cell), c.atEdge) << c.what;
  }
  const LineGeometry fromStart{0, 80};
  EXPECT_FALSE(fromStart.AtRowEdge(0, 1, 0)) << "column 0 of the first row is no edge";
  EXPECT_TRUE(fromStart.AtRowEdge(80, 81, 80));
}

TEST(Figures, MediansOfOddEvenAndNoValues) {
  // With an even count the median is the mean of the middle two: 1, 2, 3, 4 gives (2 + 3) / 2 =
  // 2.5.
  EXPECT_EQ(Median({5, 1, 3}), 3);
  EXPECT_EQ(Median({4, 1, 3, 2}), 2.5);
  EXPECT_FALSE(Median({}));
}

TEST(Figures, TheLargestCostDecidesAndATimeoutIsNeverAPass) {
  std::vector<KeyCost> costs{
      {1, 1, 1, true, "a"}, {7, 1, 7, true, "\x1b[2Pb"}, {1, 1, 1, true, "c"}};
  EXPECT_EQ(Summarize(costs).costliestSeen, "\x1b[2Pb");
  // The largest cost is 7, so a limit of 6 fails and a limit of 7 still passes. Without a limit
  // the row only informs.
  EXPECT_EQ(KeyCostRow("s", "f", Summarize(costs), 6).verdict, Verdict::Fail);
  EXPECT_EQ(KeyCostRow("s", "f", Summarize(costs), 7).verdict, Verdict::Pass);
  EXPECT_EQ(KeyCostRow("s", "f", Summarize(costs), std::nullopt).verdict, Verdict::Info);
  // One key that timed out takes the verdict away even under a limit of 100, which the measured
  // costs meet easily.
  costs.push_back({0, 0, 0, false, ""});
  EXPECT_EQ(KeyCostRow("s", "f", Summarize(costs), 100).verdict, Verdict::NoFigure);
  EXPECT_EQ(KeyCostRow("s", "f", Summarize({}), 100).verdict, Verdict::NoFigure);
}

TEST(Figures, ShowsTerminalOutputReadably) {
  EXPECT_EQ(Readable("\x1b[@A\r\n\b\x07\x7f ok"), "\\e[@A\\r\\n\\b\\x07\\x7F ok");
}

}  // namespace
}  // namespace morvel::bench
