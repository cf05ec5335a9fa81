// The command line: options anywhere before "--", the two dates, the
// scorecard's threshold, the recession file, the three files, and what is
// refused.

#include "history/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "series_fixture.h"

namespace morvel::history {
namespace {

using Action = ParsedCommandLine::Action;
using testing::Date;

// Mixes both ways of giving a value, the next word for --from and an equals sign for --to, with
// the three files spread between the options. A date taken as the value of --from must not count
// as a file, or the number of files would be wrong.
TEST(ParseCommandLine, TakesOptionsBeforeBetweenAndAfterTheFiles) {
  const ParsedCommandLine parsed = ParseCommandLine(
      {"b.csv", "--from", "2020-01-03", "t.csv", "--plot", "--to=2021-12-31", "f.csv"});
  ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
  EXPECT_TRUE(parsed.options.plot);
  EXPECT_EQ(parsed.options.from, Date("2020-01-03"));
  EXPECT_EQ(parsed.options.to, Date("2021-12-31"));
  // The files keep the order they were typed in, whatever stands between them; the order matters
  // because each place stands for one series: bill, bond, funds.
  EXPECT_EQ(parsed.options.files, (std::array<std::string, 3>{"b.csv", "t.csv", "f.csv"}));
}

TEST(ParseCommandLine, TakesTheScorecardsOptions) {
  // --closes takes no value, so the word after it, "a", is already the first file.
  const ParsedCommandLine parsed = ParseCommandLine(
      {"--score", "--threshold", "52.5", "--recessions", "USREC.csv", "--closes", "a", "b", "c"});
  ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
  EXPECT_TRUE(parsed.options.score);
  EXPECT_TRUE(parsed.options.closes);
  EXPECT_FALSE(parsed.options.outcome);
  // The threshold is held as a whole number of billionths, so the comparison is exact: 52.5 times
  // 1,000,000,000 is 52,500,000,000.
  EXPECT_EQ(parsed.options.threshold.billionths, 52'500'000'000);
  EXPECT_EQ(parsed.options.recessions, "USREC.csv");
  // The banner's threshold unless another is given; the bounds themselves.
  EXPECT_EQ(ParseCommandLine({"--score", "a", "b", "c"}).options.threshold.billionths,
            50'000'000'000);
  // Both ends of the range are accepted, 100 here and 0 below, while 100.5 and -1 are refused in
  // the table of errors further down.
  EXPECT_EQ(
      ParseCommandLine({"--score", "--threshold=100", "a", "b", "c"}).options.threshold.billionths,
      100'000'000'000);
  EXPECT_EQ(ParseCommandLine({"--score", "--threshold=0", "a", "b", "c"}).action, Action::Run);
  // --recessions is accepted without --score here, because --outcome is one of the options that
  // use it.
  const ParsedCommandLine outcome =
      ParseCommandLine({"--outcome", "--recessions=r.csv", "a", "b", "c"});
  ASSERT_EQ(outcome.action, Action::Run) << outcome.error;
  EXPECT_TRUE(outcome.options.outcome);
  EXPECT_EQ(outcome.options.recessions, "r.csv");
}

TEST(ParseCommandLine, TakesEverythingAfterTheEndOfOptionsForAFile) {
  // The first "--" is dropped and ends the options, so the three words after it make up exactly
  // the three files, even one spelled like a real option and a lone "-".
  const ParsedCommandLine parsed = ParseCommandLine({"--", "--plot", "-x", "-"});
  ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
  EXPECT_FALSE(parsed.options.plot);
  EXPECT_EQ(parsed.options.files, (std::array<std::string, 3>{"--plot", "-x", "-"}));
}

TEST(ParseCommandLine, AnswersHelpAndVersionAtOnce) {
  EXPECT_EQ(ParseCommandLine({"--help"}).action, Action::Help);
  // One file and an unknown option would each be an error in a run, but --version is answered
  // before either is looked at. In the next line --help follows "--", so it is a file and makes
  // three with b and c.
  EXPECT_EQ(ParseCommandLine({"a", "--version", "--bogus"}).action, Action::Version);
  EXPECT_EQ(ParseCommandLine({"--", "--help", "b", "c"}).action, Action::Run);
}

TEST(ParseCommandLine, RefusesWithTheReason) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  // Apart from the cases about the number of files, each has its three files, so the message can
  // come from the one thing wrong with it. The threshold cases also carry --score; without it a
  // valid threshold is refused for another reason, as the case with 55 shows. An unknown option is
  // quoted as typed, value included, and an empty value after the equals sign is reported as a bad
  // value, not as a missing one.
  const Case cases[] = {
      {{}, "expected three files, bill, bond and funds; got 0"},
      {{"a", "b"}, "expected three files, bill, bond and funds; got 2"},
      {{"a", "b", "c", "d"}, "expected three files, bill, bond and funds; got 4"},
      {{"-h", "a", "b", "c"}, "unknown option '-h'"},
      {{"--plots", "a", "b", "c"}, "unknown option '--plots'"},
      {{"a", "b", "c", "--from"}, "option '--from' needs a date (YYYY-MM-DD)"},
      {{"--to", "2020-02-30", "a", "b", "c"}, "'2020-02-30' is not a date (YYYY-MM-DD) for --to"},
      {{"--from=", "a", "b", "c"}, "'' is not a date (YYYY-MM-DD) for --from"},
      {{"--from", "2021-01-01", "--to", "2020-12-31", "a", "b", "c"},
       "--from 2021-01-01 is after --to 2020-12-31"},
      {{"--score", "a", "b", "c", "--threshold"},
       "option '--threshold' needs a percentage from 0 to 100"},
      {{"--score", "--threshold", "100.5", "a", "b", "c"},
       "'100.5' is not a percentage from 0 to 100 for --threshold"},
      {{"--score", "--threshold=-1", "a", "b", "c"},
       "'-1' is not a percentage from 0 to 100 for --threshold"},
      {{"--score", "--threshold=50%", "a", "b", "c"},
       "'50%' is not a percentage from 0 to 100 for --threshold"},
      {{"--score", "--threshold=", "a", "b", "c"},
       "'' is not a percentage from 0 to 100 for --threshold"},
      {{"--score", "--threshold=5000", "a", "b", "c"},
       "'5000' is not a percentage from 0 to 100 for --threshold"},
      {{"a", "b", "c", "--recessions"}, "option '--recessions' needs a file"},
      {{"--thresholds=5", "a", "b", "c"}, "unknown option '--thresholds=5'"},
      // An option that would change nothing in what is asked for.
      {{"--threshold", "55", "a", "b", "c"}, "--threshold is the scorecard's: it needs --score"},
      {{"--recessions", "r.csv", "a", "b", "c"},
       "--recessions is for --outcome, --score or --plot"},
      {{"--plot", "--score", "a", "b", "c"}, "--plot and --score show the weeks each its own way"},
      {{"--score", "--outcome", "a", "b", "c"},
       "--outcome adds a column to the table, which --score does not write"},
      {{"--outcome", "--plot", "a", "b", "c"},
       "--outcome adds a column to the table, which --plot does not write"},
  };
  // The expected message is also the label of a failure, since it tells the cases apart.
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, Action::UsageError) << c.error;
    // The whole text is compared, so a change to the wording of any message has to be made here
    // too.
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(HelpText, IsTheUsageLineAndALineForEachOption) {
  const std::string help = HelpText();
  EXPECT_TRUE(help.starts_with(UsageLine()));
  // The spaces around each name are part of the check: with the newline put in front, an option
  // must start its own line, and the space after it keeps "  -- " from being found in "  --from".
  // A mention in the usage lines does not count.
  for (const char* option :
       {"  --from DATE ", "  --to DATE ", "  --closes ", "  --outcome ", "  --plot ", "  --score ",
        "  --threshold P ", "  --recessions FILE ", "  --fetch ", "  --series IDS ",
        "  --source URL ", "  --api URL ", "  --refresh ", "  --help ", "  --version ", "  -- "}) {
    EXPECT_NE(help.find(std::string("\n") + option), std::string::npos) << option;
  }
  // Two usage lines, with files and with --fetch, and sixteen options.
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 18);
  // Within the 80 columns of a terminal.
  for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
       start = end + 1) {
    // The length leaves out the newline, so a line of exactly 80 characters passes.
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
  EXPECT_EQ(VersionText(), "morvel-history 1.4\n");
}

}  // namespace
}  // namespace morvel::history
