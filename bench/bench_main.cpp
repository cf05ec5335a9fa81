// Measures what the calculator costs the terminal while a user edits an
// answer line, how soon its first answer line is ready, and what it costs
// while it waits. It reports and never gates: the exit status is 0 whether
// or not the targets are met, and 3 only when the bench itself had to give
// up.
//
//   morvel_bench <morvel binary> [--bare <bare_first_screen binary>]
//                [--libedit <libedit_first_screen binary>] [--runs N] [--start-only]
//
// --runs: starts of each program for the first answer line (40); --start-only:
// the first answer line alone, without the idle wait and the key scenarios.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/first_screen.h"
#include "bench/history_throughput.h"
#include "bench/key_cost.h"
#include "bench/results_table.h"
#include "bench/scenarios.h"

namespace {

using morvel::bench::Report;
using morvel::bench::TableRow;
using morvel::bench::Verdict;

// The whole bench, however the program behaves, ends within this.
constexpr unsigned kWatchdogSeconds = 600;
// The program's first answer line against the bare program's, and against a
// minimal libedit program's: four fifths of its time, half its memory.
constexpr double kBareTimeRatio = 1.5;
constexpr double kLibeditTimeRatio = 0.8;
constexpr double kLibeditMemoryRatio = 0.5;
constexpr auto kIdleWait = std::chrono::seconds(3);

extern "C" void GiveUp(int) {
  constexpr char kMessage[] = "morvel_bench: gave up after the overall deadline\n";
  const ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)ignored;
  _exit(3);
}

std::string Fixed(double value, int decimals = 2) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(decimals);
  out << value;
  return out.str();
}

std::string BesideSelf(const std::string& name) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return name;
  return (self.parent_path() / name).string();
}

// A program the first answer line is weighed against, and the targets the
// program's medians must meet as fractions of its medians.
struct Rival {
  std::string name;  // as the table names it
  std::string path;
  std::optional<double> timeRatio;
  std::optional<double> memoryRatio;
  bool drawsTheFirstScreen = false;  // its screen must then match the program's
};

// "1.71 ms (n=40, 1.52..2.30 ms)": the median with the spread beside it, so
// that a loaded machine shows as one.
std::string Described(const std::vector<double>& values, const std::string& unit, int decimals) {
  const auto median = morvel::bench::Median(values);
  if (!median) return "no run got ready";
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return Fixed(*median, decimals) + " " + unit + " (n=" + std::to_string(values.size()) + ", " +
         Fixed(*low, decimals) + ".." + Fixed(*high, decimals) + " " + unit + ")";
}

TableRow FigureRow(const std::string& who, const std::string& figure,
                   const std::vector<double>& values, const std::string& unit, int decimals) {
  TableRow row;
  row.scenario = "first answer line";
  row.figure = who + ": " + figure + ", median";
  row.measured = Described(values, unit, decimals);
  row.verdict = values.empty() ? Verdict::NoFigure : Verdict::Info;
  return row;
}

// The program's median over a rival's, against a target ratio.
TableRow RatioRow(const std::string& figure, const std::vector<double>& ours,
                  const std::vector<double>& theirs, const std::string& rival, double target) {
  TableRow row;
  row.scenario = "first answer line";
  row.figure = "morvel / " + rival + ": " + figure;
  row.target = "<= " + Fixed(target) + " x " + rival;
  const auto oursMedian = morvel::bench::Median(ours);
  const auto theirsMedian = morvel::bench::Median(theirs);
  if (oursMedian && theirsMedian && *theirsMedian > 0) {
    const double ratio = *oursMedian / *theirsMedian;
    row.measured = Fixed(ratio) + " x " + rival;
    row.verdict = ratio <= target ? Verdict::Pass : Verdict::Fail;
  } else {
    row.measured = "no figure for one of them";
    row.verdict = Verdict::NoFigure;
  }
  return row;
}

std::string ScreenDifference(const std::vector<std::string>& ours,
                             const std::vector<std::string>& theirs) {
  std::string text;
  for (std::size_t r = 0; r < ours.size() && r < theirs.size(); ++r) {
    if (ours[r] != theirs[r]) {
      text += "  row " + std::to_string(r) + ": \"" + ours[r] + "\" vs \"" + theirs[r] + "\"\n";
    }
  }
  return text;
}

void StartupRows(const std::string& morvel, const std::vector<Rival>& rivals, int runs,
                 Report& report) {
  std::vector<std::string> programs{morvel};
  for (const Rival& rival : rivals) programs.push_back(rival.path);
  const std::vector<morvel::bench::StartupFigures> figures =
      morvel::bench::TimeInTurn(programs, runs);
  const morvel::bench::StartupFigures& ours = figures[0];

  report.rows.push_back(FigureRow("morvel", "exec to ready", ours.milliseconds, "ms", 2));
  report.rows.push_back(FigureRow("morvel", "resident at ready", ours.residentKiB, "KiB", 0));
  for (std::size_t i = 0; i < rivals.size(); ++i) {
    const morvel::bench::StartupFigures& theirs = figures[i + 1];
    report.rows.push_back(FigureRow(rivals[i].name, "exec to ready", theirs.milliseconds, "ms", 2));
    report.rows.push_back(
        FigureRow(rivals[i].name, "resident at ready", theirs.residentKiB, "KiB", 0));
  }
  for (std::size_t i = 0; i < rivals.size(); ++i) {
    const Rival& rival = rivals[i];
    const morvel::bench::StartupFigures& theirs = figures[i + 1];
    if (rival.timeRatio) {
      report.rows.push_back(RatioRow("exec to ready", ours.milliseconds, theirs.milliseconds,
                                     rival.name, *rival.timeRatio));
    }
    if (rival.memoryRatio) {
      report.rows.push_back(RatioRow("resident at ready", ours.residentKiB, theirs.residentKiB,
                                     rival.name, *rival.memoryRatio));
    }
    if (rival.drawsTheFirstScreen && !ours.screen.empty() && !theirs.screen.empty() &&
        ours.screen != theirs.screen) {
      report.notes.push_back("the " + rival.name + " program's first screen differs from the " +
                             "program's:\n" + ScreenDifference(ours.screen, theirs.screen));
    }
  }

  for (std::size_t i = 0; i < figures.size(); ++i) {
    if (figures[i].failures == 0) continue;
    const std::string who = i == 0 ? "the program" : "the " + rivals[i - 1].name + " program";
    report.notes.push_back("first answer line: " + std::to_string(figures[i].failures) +
                           " run(s) of " + who + " did not get ready; the first:\n" +
                           figures[i].problem);
  }
}

void IdleRow(const std::string& morvel, Report& report) {
  const auto idle = morvel::bench::MeasureIdle(morvel, kIdleWait);
  TableRow row;
  row.scenario = "waiting for a key";
  row.figure = "CPU ticks in " + Fixed(idle.seconds, 1) + " s";
  row.target = "0 ticks";
  if (!idle.measured) {
    row.measured = "not measured";
    row.verdict = Verdict::NoFigure;
    report.notes.push_back("waiting for a key: " + idle.problem);
  } else {
    row.measured = std::to_string(idle.ticks) + " ticks (" + std::to_string(idle.onCpuMicros) +
                   " us on the CPU, " + std::to_string(idle.wakeups) + " wakeups)";
    row.verdict = idle.ticks == 0 ? Verdict::Pass : Verdict::Fail;
  }
  report.rows.push_back(row);
}

int Usage() {
  std::cerr << "usage: morvel_bench <morvel binary> [--bare <binary>] [--libedit <binary>]"
               " [--runs N] [--start-only]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string morvelPath = std::filesystem::absolute(args[0]).string();
  std::string barePath = BesideSelf("bare_first_screen");
  std::string libeditPath = BesideSelf("libedit_first_screen");
  int runs = 40;
  bool startOnly = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--bare" && i + 1 < args.size()) {
      barePath = std::filesystem::absolute(args[++i]).string();
    } else if (args[i] == "--libedit" && i + 1 < args.size()) {
      libeditPath = std::filesystem::absolute(args[++i]).string();
    } else if (args[i] == "--runs" && i + 1 < args.size()) {
      runs = std::atoi(args[++i].c_str());
      if (runs < 1) return Usage();
    } else if (args[i] == "--start-only") {
      startOnly = true;
    } else {
      return Usage();
    }
  }
  for (const std::string& path : {morvelPath, barePath, libeditPath}) {
    if (access(path.c_str(), X_OK) != 0) {
      std::cerr << "morvel_bench: cannot run " << path << "\n";
      return 2;
    }
  }

  signal(SIGALRM, GiveUp);
  alarm(kWatchdogSeconds);

  Report report;
  std::cout << "morvel_bench: " << morvelPath << " at 80 x 25\n" << std::flush;
  const std::vector<Rival> rivals{
      {"libedit", libeditPath, kLibeditTimeRatio, kLibeditMemoryRatio, false},
      {"bare", barePath, kBareTimeRatio, std::nullopt, true},
  };
  StartupRows(morvelPath, rivals, runs, report);
  if (!startOnly) {
    IdleRow(morvelPath, report);
    morvel::bench::RunScenarios(morvelPath, report);
    morvel::bench::HistoryThroughput(
        (std::filesystem::path(morvelPath).parent_path() / "morvel-history").string(), report);
  }

  std::cout << "\n" << morvel::bench::FormatTable(report.rows);
  int missed = 0;
  for (const TableRow& row : report.rows) {
    if (row.verdict == Verdict::Fail || row.verdict == Verdict::NoFigure) ++missed;
  }
  std::cout << "\n" << missed << " figure(s) missed their target or could not be measured\n";
  for (const std::string& note : report.notes) std::cout << "\nnote: " << note << "\n";
  return 0;
}
