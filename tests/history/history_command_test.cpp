// The command as a user runs it: the CSV on standard output, every fault of
// the input on standard error with the file and the line, exit 1 and nothing
// at all on standard output; the options and their usage errors.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "series_fixture.h"

namespace morvel::history {
namespace {

using testing::ConstantCsv;
using testing::Date;
using testing::ScratchDirectory;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where the command's standard output goes.
enum class Output { File, Pipe };

// The command run with `arguments`, its input at end of file.
Outcome RunHistory(const ScratchDirectory& scratch, const std::vector<std::string>& arguments,
                   Output output = Output::File) {
  const std::string out = scratch.Path("stdout");
  const std::string err = scratch.Path("stderr");
  std::vector<std::string> words{MORVEL_HISTORY_BINARY_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipeEnds[2] = {-1, -1};
  if (output == Output::Pipe && pipe(pipeEnds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int o = output == Output::Pipe ? pipeEnds[1]
                                         : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0) _exit(127);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    if (output == Output::Pipe) close(pipeEnds[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Outcome outcome;
  if (output == Output::Pipe) {
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
      outcome.out.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (output == Output::File) outcome.out = Slurp(out);
  outcome.err = Slurp(err);
  return outcome;
}

const Day kStart = Date("2024-01-01");
const Day kEnd = Date("2024-06-28");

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
  ASSERT_EQ(rows.size(), 14u);  // from the 13th week, 03-29, to 06-28
  EXPECT_EQ(rows.front(), "2024-03-29,4.5500,4.9500,5.0000,49.36,23.45");
  EXPECT_EQ(rows.back(), "2024-06-28,4.5500,4.9500,5.0000,49.36,23.45");
}

TEST_F(HistoryCommand, LimitsTheWeeksToTheRangeAsked) {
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
    EXPECT_EQ(outcome.err, "morvel-history: " + funds + c.message + "\n");
  }
}

TEST_F(HistoryCommand, SaysWhichFileCannotBeRead) {
  const std::string missing = scratch_.Path("missing.csv");
  const Outcome outcome = RunHistory(scratch_, {bill_, missing, funds_});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "morvel-history: " + missing + ": cannot read: No such file or directory\n");
}

TEST_F(HistoryCommand, NeedsThirteenWeeksInCommon) {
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

TEST_F(HistoryCommand, RefusesAMisusedCommandLineWithItsUsage) {
  const std::vector<std::vector<std::string>> misuses = {
      {},
      {"--bogus", bill_, bond_, funds_},
      {bill_, bond_},
      {"--from", "last week", bill_, bond_, funds_},
      // A chart needs a terminal, and standard output is a file here.
      {"--plot", bill_, bond_, funds_},
  };
  for (const std::vector<std::string>& arguments : misuses) {
    const Outcome outcome = RunHistory(scratch_, arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with("morvel-history: ")) << outcome.err;
    EXPECT_NE(outcome.err.find("\nusage: morvel-history [OPTION]... BILL.csv BOND.csv FUNDS.csv\n"),
              std::string::npos)
        << outcome.err;
  }
}

// --plot where standard output is no terminal says what it is, and what to
// do instead.
TEST_F(HistoryCommand, SaysWhyThereIsNoChartWhereStandardOutputIsNoTerminal) {
  for (const auto& [output, kind] : {std::pair{Output::File, "a file"}, {Output::Pipe, "a pipe"}}) {
    const Outcome outcome = RunHistory(scratch_, {"--plot", bill_, bond_, funds_}, output);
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
