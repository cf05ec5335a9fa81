// The command on the inputs users really have beside the downloads
// themselves: a download saved again by a spreadsheet, a file whose lines
// end in a carriage return alone, a series that comes through a pipe a few
// bytes at a time, and files read at the same time that must tell what
// reading them in turn would.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command_run.h"
#include "series_fixture.h"

namespace morvel::history {
namespace {

using testing::ScratchDirectory;
using testing::Slurp;

const std::string kRates = MORVEL_RATES_DIR;

struct Outcome {
  int status = -1;  // -1: still running at the deadline, and killed
  std::string out;
  std::string err;
};

// Standard input as a writer gives it: each piece, then a pause.
struct Piece {
  std::string bytes;
  std::chrono::milliseconds pause{0};
};

// The command run with `arguments` and its standard input fed `pieces`
// through a pipe, killed if it has not ended within ten seconds.
Outcome RunFed(const ScratchDirectory& scratch, std::vector<std::string> arguments,
               const std::vector<Piece>& pieces = {}) {
  const std::string out = scratch.Path("stdout");
  const std::string err = scratch.Path("stderr");
  arguments.insert(arguments.begin(), MORVEL_HISTORY_BINARY_PATH);
  std::vector<char*> argv;
  for (std::string& word : arguments) argv.push_back(word.data());
  argv.push_back(nullptr);
  int feed[2];
  if (pipe(feed) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0) _exit(127);
    dup2(feed[0], 0);
    dup2(o, 1);
    dup2(e, 2);
    close(feed[0]);
    close(feed[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(feed[0]);
  signal(SIGPIPE, SIG_IGN);
  for (const Piece& piece : pieces) {
    if (write(feed[1], piece.bytes.data(), piece.bytes.size()) < 0) break;
    std::this_thread::sleep_for(piece.pause);
  }
  close(feed[1]);
  Outcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      outcome.out = Slurp(out);
      outcome.err = Slurp(err);
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.out = Slurp(out);
  outcome.err = Slurp(err);
  return outcome;
}

// The first line where two tables differ, both ways; empty when they do not.
std::string FirstDifference(const std::string& one, const std::string& other) {
  std::istringstream a(one);
  std::istringstream b(other);
  std::string lineA;
  std::string lineB;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return {};
    if (moreA != moreB || lineA != lineB) {
      return "line " + std::to_string(line) + ": \"" + lineA + "\" / \"" + lineB + "\"";
    }
  }
}

// Each line of `text` through `change`, the line ends kept as they were.
template <typename Change>
std::string EachLine(const std::string& text, Change change) {
  std::istringstream lines(text);
  std::string result;
  std::string line;
  while (std::getline(lines, line)) result += change(line) + "\n";
  return result;
}

// The real bill download as a spreadsheet saves it again: dates as
// month/day/year, or fields separated by semicolons with decimal commas, or
// with the line ends of an old Macintosh.
TEST(OddInputs, RefusesADownloadSavedAgainAndSaysWhatItSaw) {
  const ScratchDirectory scratch;
  const std::string bill = Slurp(kRates + "/DTB3.csv");
  ASSERT_TRUE(bill.starts_with("observation_date,DTB3\n2016-01-04,0.22\n"));
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"slashed.csv",
       EachLine(bill,
                [](const std::string& line) {
                  if (line.empty() || line[0] < '0' || line[0] > '9') return line;
                  const int month = std::stoi(line.substr(5, 2));
                  const int day = std::stoi(line.substr(8, 2));
                  return std::to_string(month) + "/" + std::to_string(day) + "/" +
                         line.substr(0, 4) + line.substr(10);
                }),
       ":2: \"1/4/2016\" is not a date (YYYY-MM-DD): it is written M/D/YYYY, as a spreadsheet "
       "saves dates"},
      {"semicolons.csv",
       EachLine(bill,
                [](std::string line) {
                  for (char& c : line) c = c == ',' ? ';' : c == '.' ? ',' : c;
                  return line;
                }),
       ":2: \"2016-01-04;0,22\" is not a date,value line: its fields are separated by \";\" with "
       "a decimal comma, as a spreadsheet saves CSV"},
      {"carriage-returns.csv",
       [&] {
         std::string text = bill;
         for (char& c : text) c = c == '\n' ? '\r' : c;
         return text;
       }(),
       ":1: the lines end with a carriage return alone (CR): a rate series ends each line with a "
       "line feed (LF or CR LF)"},
  };
  for (const Case& c : cases) {
    const std::string path = scratch.Write(c.name, c.bytes);
    const Outcome outcome = RunFed(scratch, {path, kRates + "/DGS10.csv", kRates + "/DFF.csv"});
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_EQ(outcome.out, "") << c.name;
    EXPECT_EQ(outcome.err, "morvel-history: " + path + c.message + "\n") << c.name;
  }
}

// A byte-order mark split across two reads of a pipe, before a first line
// of data: that line is data, and the table is the one the file gives.
TEST(OddInputs, KnowsAByteOrderMarkSplitAcrossTwoReadsOfAPipe) {
  const ScratchDirectory scratch;
  std::string bill = Slurp(kRates + "/DTB3.csv");
  bill = bill.substr(bill.find('\n') + 1);  // no header: the first line is data
  // A first observation unlike the others, so that losing it shows.
  bill = "2016-01-04,9.99" + bill.substr(bill.find('\n'));
  const std::string marked = "\xEF\xBB\xBF" + bill;
  const std::string file = scratch.Write("bill.csv", marked);
  const std::string bond = kRates + "/DGS10.csv";
  const std::string funds = kRates + "/DFF.csv";

  const Outcome fromFile = RunFed(scratch, {file, bond, funds});
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  ASSERT_EQ(FirstDifference(RunFed(scratch, {scratch.Write("plain.csv", bill), bond, funds}).out,
                            fromFile.out),
            "");
  const Outcome fromPipe =
      RunFed(scratch, {"/dev/stdin", bond, funds},
             {{marked.substr(0, 1), std::chrono::milliseconds(200)}, {marked.substr(1)}});
  EXPECT_EQ(fromPipe.status, 0) << fromPipe.err;
  EXPECT_EQ(FirstDifference(fromPipe.out, fromFile.out), "");
}

// The three files are read at the same time, but the user is told what
// reading them in turn tells: the fault of the first file that has one, and
// the same table whichever way a file comes.
TEST(OddInputs, TellsWhatReadingTheFilesInTurnWould) {
  const ScratchDirectory scratch;
  const std::string bill = kRates + "/DTB3.csv";
  const std::string bond = kRates + "/DGS10.csv";
  const std::string funds = kRates + "/DFF.csv";
  const std::string early = scratch.Write("early.csv", "DATE,V\n2024-01-05,five\n");
  const std::string late = scratch.Write("late.csv", "DATE,V\n2024-01-05,5\n2024-01-04,5\n");

  const Outcome both = RunFed(scratch, {early, bond, late});
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.err, "morvel-history: " + early + ":2: \"five\" is not a number\n");
  const Outcome second = RunFed(scratch, {bill, late, early});
  EXPECT_EQ(second.err, "morvel-history: " + late +
                            ":3: 2024-01-04 is out of order: it follows 2024-01-05 (line 2)\n");

  // A named pipe after a file with a fault is never waited for: nothing
  // will ever write to this one.
  const std::string fifo = scratch.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Outcome beforePipe = RunFed(scratch, {early, fifo, funds});
  EXPECT_EQ(beforePipe.status, 1);
  EXPECT_EQ(beforePipe.err, "morvel-history: " + early + ":2: \"five\" is not a number\n");

  // The same bytes through a pipe, read in their turn, give the same table.
  const Outcome files = RunFed(scratch, {bill, bond, funds});
  ASSERT_EQ(files.status, 0) << files.err;
  EXPECT_EQ(files.out.substr(0, files.out.find('\n')), "date,bill,bond,funds,model_a,model_b");
  const Outcome piped = RunFed(scratch, {bill, "/dev/stdin", funds}, {{Slurp(bond)}});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(FirstDifference(piped.out, files.out), "");
}

}  // namespace
}  // namespace morvel::history
