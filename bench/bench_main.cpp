// Measures what the calculator costs the terminal while a user edits an
// answer line, how soon its first answer line is ready, and what it costs
// while it waits. It reports and never gates: the exit status is 0 whether
// or not the targets are met, and 3 only when the bench itself had to give
// up.
//
//   morvel_bench <morvel binary> [--bare <bare_first_screen binary>] [--runs N]

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/first_screen.h"
#include "bench/key_cost.h"
#include "bench/results_table.h"
#include "bench/scenarios.h"

namespace {

using morvel::bench::Report;
using morvel::bench::TableRow;
using morvel::bench::Verdict;

// The whole bench, however the program behaves, ends within this.
constexpr unsigned kWatchdogSeconds = 600;
constexpr double kStartupRatio = 1.5;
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

void StartupRows(const std::string& morvel, const std::string& bare, int runs, Report& report) {
  morvel::bench::StartupFigures ours, theirs;
  morvel::bench::TimeBoth(morvel, bare, runs, ours, theirs);
  const auto oursMedian = morvel::bench::Median(ours.milliseconds);
  const auto bareMedian = morvel::bench::Median(theirs.milliseconds);
  // The spread beside the median, so that a loaded machine shows as one.
  auto range = [](const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return Fixed(*low) + ".." + Fixed(*high) + " ms";
  };

  TableRow bareRow;
  bareRow.scenario = "first answer line";
  bareRow.figure = "bare program, median";
  bareRow.measured = bareMedian ? Fixed(*bareMedian) +
                                      " ms (n=" + std::to_string(theirs.milliseconds.size()) +
                                      ", " + range(theirs.milliseconds) + ")"
                                : "no run got ready";
  bareRow.verdict = bareMedian ? Verdict::Info : Verdict::NoFigure;

  TableRow row;
  row.scenario = "first answer line";
  row.figure = "exec to ready, median";
  row.target = "<= " + Fixed(kStartupRatio, 1) + " x bare";
  if (oursMedian && bareMedian) {
    const double ratio = *oursMedian / *bareMedian;
    row.measured = Fixed(*oursMedian) + " ms (n=" + std::to_string(ours.milliseconds.size()) +
                   ", " + range(ours.milliseconds) + "), " + Fixed(ratio) + " x bare";
    row.verdict = ratio <= kStartupRatio ? Verdict::Pass : Verdict::Fail;
  } else {
    row.measured = oursMedian ? Fixed(*oursMedian) + " ms, no bare figure" : "no run got ready";
    row.verdict = Verdict::NoFigure;
  }
  report.rows.push_back(row);
  report.rows.push_back(bareRow);

  if (ours.failures > 0) {
    report.notes.push_back("first answer line: " + std::to_string(ours.failures) +
                           " run(s) of the program did not get ready; the first:\n" + ours.problem);
  }
  if (theirs.failures > 0) {
    report.notes.push_back("first answer line: " + std::to_string(theirs.failures) +
                           " run(s) of the bare program did not get ready; the first:\n" +
                           theirs.problem);
  }
  if (!ours.screen.empty() && !theirs.screen.empty() && ours.screen != theirs.screen) {
    std::string text = "the bare program's first screen differs from the program's:\n";
    for (std::size_t i = 0; i < ours.screen.size() && i < theirs.screen.size(); ++i) {
      if (ours.screen[i] != theirs.screen[i]) {
        text += "  row " + std::to_string(i) + ": \"" + ours.screen[i] + "\" vs \"" +
                theirs.screen[i] + "\"\n";
      }
    }
    report.notes.push_back(text);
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
  std::cerr << "usage: morvel_bench <morvel binary> [--bare <binary>] [--runs N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string morvelPath = std::filesystem::absolute(args[0]).string();
  std::string barePath = BesideSelf("bare_first_screen");
  int runs = 20;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--bare" && i + 1 < args.size()) {
      barePath = std::filesystem::absolute(args[++i]).string();
    } else if (args[i] == "--runs" && i + 1 < args.size()) {
      runs = std::atoi(args[++i].c_str());
      if (runs < 1) return Usage();
    } else {
      return Usage();
    }
  }
  for (const std::string& path : {morvelPath, barePath}) {
    if (access(path.c_str(), X_OK) != 0) {
      std::cerr << "morvel_bench: cannot run " << path << "\n";
      return 2;
    }
  }

  signal(SIGALRM, GiveUp);
  alarm(kWatchdogSeconds);

  Report report;
  std::cout << "morvel_bench: " << morvelPath << " at 80 x 25\n" << std::flush;
  StartupRows(morvelPath, barePath, runs, report);
  IdleRow(morvelPath, report);
  morvel::bench::RunScenarios(morvelPath, report);

  std::cout << "\n" << morvel::bench::FormatTable(report.rows);
  int missed = 0;
  for (const TableRow& row : report.rows) {
    if (row.verdict == Verdict::Fail || row.verdict == Verdict::NoFigure) ++missed;
  }
  std::cout << "\n" << missed << " figure(s) missed their target or could not be measured\n";
  for (const std::string& note : report.notes) std::cout << "\nnote: " << note << "\n";
  return 0;
}
