// The command line: options anywhere before "--", the two dates, the three
// files, and what is refused.

#include "history/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "series_fixture.h"

namespace morvel::history {
namespace {

using Action = ParsedCommandLine::Action;
using testing::Date;

TEST(ParseCommandLine, TakesOptionsBeforeBetweenAndAfterTheFiles) {
  const ParsedCommandLine parsed = ParseCommandLine(
      {"b.csv", "--from", "2020-01-03", "t.csv", "--plot", "--to=2021-12-31", "f.csv"});
  ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
  EXPECT_TRUE(parsed.options.plot);
  EXPECT_EQ(parsed.options.from, Date("2020-01-03"));
  EXPECT_EQ(parsed.options.to, Date("2021-12-31"));
  EXPECT_EQ(parsed.options.files, (std::array<std::string, 3>{"b.csv", "t.csv", "f.csv"}));
}

TEST(ParseCommandLine, TakesEverythingAfterTheEndOfOptionsForAFile) {
  const ParsedCommandLine parsed = ParseCommandLine({"--", "--plot", "-x", "-"});
  ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
  EXPECT_FALSE(parsed.options.plot);
  EXPECT_EQ(parsed.options.files, (std::array<std::string, 3>{"--plot", "-x", "-"}));
}

TEST(ParseCommandLine, AnswersHelpAndVersionAtOnce) {
  EXPECT_EQ(ParseCommandLine({"--help"}).action, Action::Help);
  EXPECT_EQ(ParseCommandLine({"a", "--version", "--bogus"}).action, Action::Version);
  EXPECT_EQ(ParseCommandLine({"--", "--help", "b", "c"}).action, Action::Run);
}

TEST(ParseCommandLine, RefusesWithTheReason) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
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
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, Action::UsageError) << c.error;
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(HelpText, IsTheUsageLineAndALineForEachOption) {
  const std::string help = HelpText();
  EXPECT_TRUE(help.starts_with(UsageLine()));
  for (const char* option :
       {"  --from DATE ", "  --to DATE ", "  --plot ", "  --fetch ", "  --series IDS ",
        "  --source URL ", "  --api URL ", "  --refresh ", "  --help ", "  --version ", "  -- "}) {
    EXPECT_NE(help.find(std::string("\n") + option), std::string::npos) << option;
  }
  // Two usage lines, with files and with --fetch, and eleven options.
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 13);
  EXPECT_EQ(VersionText(), "morvel-history 1.4\n");
}

}  // namespace
}  // namespace morvel::history
