// The command as a user runs it: the CSV on standard output, with the
// outcome column or as a scorecard, every fault of the input on standard
// error with the file and the line, exit 1 and nothing at all on standard
// output; the options and their usage errors; a standard output that cannot
// be written.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "command_run.h"
#include "series_fixture.h"

namespace morvel::history {
namespace {

using testing::ConstantCsv;
using testing::Date;
using testing::ScratchDirectory;

using testing::RunHistory;
using Outcome = testing::CommandResult;

// 2024-01-01 is a Monday and 2024-06-28 the Friday of the 26th week. A series with a value for
// each weekday between them has 130 observations and, with its header, 131 lines. The line numbers
// and week dates expected in the tests follow from these two days and move with them.
const Day kStart = Date("2024-01-01");
const Day kEnd = Date("2024-06-28");

// gtest builds a new fixture for each test, with three good series over the same days, each
// constant at its own rate. Because the rates never change, the rows of the table repeat the same
// figures and only the date differs.
class HistoryCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    bill_ = scratch_.Write("bill.csv", ConstantCsv(kStart, kEnd, "4.55"));
    bond_ = scratch_.Write("bond.csv", ConstantCsv(kStart, kEnd, "4.95"));
    funds_ = scratch_.Write("funds.csv", ConstantCsv(kStart, kEnd, "5"));
  }
  ScratchDirectory scratch_;
  std::string bill_, bond_, funds_;
};

TEST_F(HistoryCommand, WritesTheWeeklyTable) {
  const Outcome outcome = RunHistory(scratch_, {bill_, bond_, funds_});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  std::istringstream lines(outcome.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "date,bill,bond,funds,model_a,model_b");
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  // An ASSERT, because front() and back() of an empty vector would be undefined. The range holds
  // 26 Fridays, 01-05 to 06-28; the first 12 have too little history behind them, which leaves 14.
  ASSERT_EQ(rows.size(), 14u);  // from the 13th week, 03-29, to 06-28
  EXPECT_EQ(rows.front(), "2024-03-29,4.5500,4.9500,5.0000,49.36,23.45");
  EXPECT_EQ(rows.back(), "2024-06-28,4.5500,4.9500,5.0000,49.36,23.45");
}

TEST_F(HistoryCommand, LimitsTheWeeksToTheRangeAsked) {
  // 2024-04-01 is a Monday, so the first week kept is that of Friday 04-05. The upper bound is
  // itself a Friday and its week is kept, so the range includes its end. The call also mixes both
  // spellings, a value as the next word and a value after an equals sign, and puts an option
  // behind the file names.
  const Outcome outcome =
      RunHistory(scratch_, {"--from", "2024-04-01", bill_, bond_, funds_, "--to=2024-04-19"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out,
            "date,bill,bond,funds,model_a,model_b\n"
            "2024-04-05,4.5500,4.9500,5.0000,49.36,23.45\n"
            "2024-04-12,4.5500,4.9500,5.0000,49.36,23.45\n"
            "2024-04-19,4.5500,4.9500,5.0000,49.36,23.45\n");
}

TEST_F(HistoryCommand, SaysSoWhenTheRangeHoldsNoWeek) {
  // The day asked is the Monday after the last week. An empty range counts as a failure, not as an
  // empty table: even the header line is held back.
  const Outcome outcome = RunHistory(scratch_, {"--from", "2024-07-01", bill_, bond_, funds_});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "morvel-history: no week from 2024-07-01: the weeks run from 2024-03-29 to "
            "2024-06-28\n");
}

// Each fault in the last of the three files, so that two good files have
// been read before it and nothing of them may reach standard output.
TEST_F(HistoryCommand, NamesTheFileAndLineOfBadInputAndWritesNothing) {
  const std::string good = ConstantCsv(kStart, kEnd, "5");
  const std::size_t third = good.find('\n', good.find('\n') + 1) + 1;  // line 3 starts here
  struct Case {
    std::string bytes;
    std::string message;  // after "morvel-history: FILE"
  };
  const std::vector<Case> cases = {
      {good.substr(0, third) + "2024-01-03,five\n" + good.substr(third),
       ":3: \"five\" is not a number"},
      {good.substr(0, third) + "2024-01-01,5\n", ":3: 2024-01-01 is repeated (line 2)"},
      {good + "2024-01-05,5\n",
       ":132: 2024-01-05 is out of order: it follows 2024-06-28 (line 131)"},
      {good + "2024-13-01,5\n", ":132: \"2024-13-01\" is not a date (YYYY-MM-DD)"},
      {good + "2024-07-01,5,6\n", ":132: expected two fields, date,value; found 3"},
      {good + "2024-07-01,5432.1\n",
       ":132: \"5432.1\" is out of range: a rate in percent lies between -1000 and 1000"},
      {"DATE,FEDFUNDS\n", ": no observation in the file"},
      {std::string(5000, '\0'), ":1: the line is longer than 4096 bytes: this is no rate series"},
  };
  for (const Case& c : cases) {
    const std::string funds = scratch_.Write("bad.csv", c.bytes);
    const Outcome outcome = RunHistory(scratch_, {bill_, bond_, funds});
    EXPECT_EQ(outcome.status, 1) << c.message;
    EXPECT_EQ(outcome.out, "") << c.message;
    // Compared whole, so a second complaint about the same file would fail the test too.
    EXPECT_EQ(outcome.err, "morvel-history: " + funds + c.message + "\n");
  }
}

TEST_F(HistoryCommand, SaysWhichFileCannotBeRead) {
  // Nothing is written at this path, so opening it fails. It stands second of the three, to show
  // that the message names the file at fault and not just the first one.
  const std::string missing = scratch_.Path("missing.csv");
  const Outcome outcome = RunHistory(scratch_, {bill_, missing, funds_});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "morvel-history: " + missing + ": cannot read: No such file or directory\n");
}

TEST_F(HistoryCommand, NeedsThirteenWeeksInCommon) {
  // From Monday 04-08 the Fridays run from 04-12 to 06-28, which makes 12, one short of the 13
  // needed. The other two series have 26 each, so it is the overlap that decides, and the message
  // gives the range of each file to show which one is short.
  const std::string funds = scratch_.Write("late.csv", ConstantCsv(Date("2024-04-08"), kEnd, "5"));
  const Outcome outcome = RunHistory(scratch_, {bill_, bond_, funds});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "morvel-history: fewer than 13 weeks in common: " + bill_ +
                             " from 2024-01-01 to 2024-06-28, " + bond_ +
                             " from 2024-01-01 to 2024-06-28, " + funds +
                             " from 2024-04-08 to 2024-06-28\n");
}

TEST_F(HistoryCommand, AnswersHelpAndVersion) {
  // Both options are answered without any file named. Only the start of the help is compared, so
  // its list of options can grow without a change here.
  const Outcome help = RunHistory(scratch_, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(
      help.out.starts_with("usage: morvel-history [OPTION]... BILL.csv BOND.csv FUNDS.csv\n"))
      << help.out;
  EXPECT_EQ(help.err, "");
  const Outcome version = RunHistory(scratch_, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "morvel-history 1.4\n");
}

// Months from 2023-01 to 2024-09, a recession in August and September 2024.
std::string RecessionCsv() {
  std::string csv = "observation_date,USREC\n";
  // The index counts from January 2023: 12 gives 2024-01, 19 gives 2024-08, the first month marked
  // 1, and 20 gives 2024-09, the last.
  for (int month = 0; month < 21; ++month) {
    const int year = 2023 + month / 12;
    // month % 12 runs from 0 to 11 and the month is one more, so 0 to 8 need a leading zero: 8
    // gives 09, 9 gives 10.
    const std::string mm = std::string(month % 12 < 9 ? "0" : "") + std::to_string(month % 12 + 1);
    csv += std::to_string(year) + "-" + mm + "-01," + (month >= 19 ? "1" : "0") + "\n";
  }
  return csv;
}

TEST_F(HistoryCommand, AddsTheOutcomeOfEachWeek) {
  const std::string usrec = scratch_.Write("USREC.csv", RecessionCsv());
  const Outcome outcome =
      RunHistory(scratch_, {"--outcome", "--recessions", usrec, bill_, bond_, funds_});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::istringstream lines(outcome.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "date,bill,bond,funds,model_a,model_b,recession_ahead");
  std::getline(lines, line);
  // The year after 2024-03-29 holds August 2024.
  EXPECT_EQ(line, "2024-03-29,4.5500,4.9500,5.0000,49.36,23.45,1");
  // The built-in chronology knows no recession in the year after any week.
  const Outcome builtIn = RunHistory(scratch_, {"--outcome", bill_, bond_, funds_});
  // The line feeds at both ends pin the whole row, so the 0 must be the entire last field.
  EXPECT_NE(builtIn.out.find("\n2024-06-28,4.5500,4.9500,5.0000,49.36,23.45,0\n"),
            std::string::npos)
      << builtIn.out;
  // A file that knows only January and February 2024 knows no week's year.
  const std::string calm = scratch_.Write("calm.csv", "DATE,USREC\n2024-01-01,0\n2024-02-01,0\n");
  const Outcome unknown =
      RunHistory(scratch_, {"--outcome", "--recessions", calm, bill_, bond_, funds_});
  // The row ends in a comma with nothing behind it. An unknown outcome is an empty field, kept
  // apart from 0, which says that no recession followed.
  EXPECT_NE(unknown.out.find("\n2024-03-29,4.5500,4.9500,5.0000,49.36,23.45,\n"), std::string::npos)
      << unknown.out;
}

TEST_F(HistoryCommand, PrintsTheScorecardInsteadOfTheTable) {
  const std::string usrec = scratch_.Write("USREC.csv", RecessionCsv());
  // The threshold of 45 lies between the two constant figures, 49.36 and 23.45, so model A signals
  // in every week and model B in none: hit rates of 100 and 0 percent. With a recession ahead of
  // all 14 weeks there is no calm week to raise a false alarm in or to rank against, hence the n/a
  // for both of those measures.
  const Outcome outcome = RunHistory(
      scratch_, {"--score", "--threshold", "45", "--recessions", usrec, bill_, bond_, funds_});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  // Every week has a recession ahead: (0.4936 - 1)^2 and (0.2345 - 1)^2.
  EXPECT_EQ(outcome.out,
            "Model A, above 45 % (weeks 2024-03-29 to 2024-06-28, 14 with a known outcome):\n"
            "  Brier score 0.2564, ROC AUC n/a, hit rate 100.0 %, false alarms n/a\n"
            "\n"
            "Model B, above 45 % (weeks 2024-03-29 to 2024-06-28, 14 with a known outcome):\n"
            "  Brier score 0.5860, ROC AUC n/a, hit rate 0.0 %, false alarms n/a\n");
}

TEST_F(HistoryCommand, NamesTheLineOfABadRecessionFileAndWritesNothing) {
  std::string bad = RecessionCsv();
  bad.replace(bad.find("2023-05-01,0"), 12, "2023-05-01,2");
  const std::string usrec = scratch_.Write("USREC.csv", bad);
  // Both options depend on the recession file, so both must refuse it before a first line goes
  // out.
  for (const char* asked : {"--score", "--outcome"}) {
    const Outcome outcome =
        RunHistory(scratch_, {asked, "--recessions", usrec, bill_, bond_, funds_});
    EXPECT_EQ(outcome.status, 1) << asked;
    EXPECT_EQ(outcome.out, "") << asked;
    EXPECT_EQ(outcome.err, "morvel-history: " + usrec +
                               ":6: \"2\" is not 0 or 1: a recession series has 1 for a month of "
                               "recession and 0 for any other\n");
  }
  const std::string missing = scratch_.Path("missing.csv");
  const Outcome outcome =
      RunHistory(scratch_, {"--score", "--recessions", missing, bill_, bond_, funds_});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "morvel-history: " + missing + ": cannot read: No such file or directory\n");
}

TEST_F(HistoryCommand, SaysSoWhenStandardOutputCannotBeWritten) {
  // The four kinds of output in turn: help, version, table and scorecard.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"},
        std::vector<std::string>{bill_, bond_, funds_},
        std::vector<std::string>{"--score", bill_, bond_, funds_}}) {
    // On Linux /dev/full can be opened for writing, but every write to it fails with ENOSPC.
    // Buffered output may meet that error only when it is flushed, and an exit status of 0 would
    // tell a calling script that the output is complete.
    const Outcome outcome = RunHistory(scratch_, arguments, "/dev/full");
    EXPECT_EQ(outcome.status, 1) << arguments.front();
    EXPECT_EQ(outcome.err, "morvel-history: standard output: No space left on device\n")
        << arguments.front();
  }
}

TEST_F(HistoryCommand, RefusesAMisusedCommandLineWithItsUsage) {
  const std::vector<std::vector<std::string>> misuses = {
      {},
      {"--bogus", bill_, bond_, funds_},
      {bill_, bond_},
      {"--from", "last week", bill_, bond_, funds_},
      // A chart needs a terminal, and standard output is a file here.
      {"--plot", bill_, bond_, funds_},
      {"--score", "--threshold", "101", bill_, bond_, funds_},
      {"--threshold", "50", bill_, bond_, funds_},
  };
  for (const std::vector<std::string>& arguments : misuses) {
    const Outcome outcome = RunHistory(scratch_, arguments);
    // 2 marks a misused command line, apart from the 1 for input or output that failed.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with("morvel-history: ")) << outcome.err;
    // The leading line feed checks that the usage starts on a line of its own, after the message.
    EXPECT_NE(outcome.err.find("\nusage: morvel-history [OPTION]... BILL.csv BOND.csv FUNDS.csv\n"),
              std::string::npos)
        << outcome.err;
  }
}

// --plot where standard output is no terminal says what it is, and what to
// do instead.
TEST_F(HistoryCommand, SaysWhyThereIsNoChartWhereStandardOutputIsNoTerminal) {
  // The flag chooses what standard output is, and the message must name that kind. Neither is a
  // terminal, so both runs end as usage errors.
  for (const auto& [intoPipe, kind] : {std::pair{false, "a file"}, {true, "a pipe"}}) {
    const Outcome outcome = RunHistory(scratch_, {"--plot", bill_, bond_, funds_}, {}, intoPipe);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with(
        std::string("morvel-history: --plot draws the chart on a terminal, but standard output "
                    "is ") +
        kind + "; without --plot the table is written as CSV\nusage: "))
        << outcome.err;
  }
}

}  // namespace
}  // namespace morvel::history
