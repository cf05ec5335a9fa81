// Measures what the calculator costs the terminal while a user edits an
// answer line, how soon its first answer line is ready, and what it costs
// while it waits. It reports and never gates: the exit status is 0 whether
// or not the targets are met, and 3 only when the bench itself had to give
// up.
//
//   morvel_bench <morvel binary> [--bare <bare_first_screen binary>]
//                [--libedit <libedit_first_screen binary>]
//                [--readline <readline_first_screen binary>] [--peer NAME=BINARY]...
//                [--history-peer NAME=BINARY]... [--runs N] [--start-only | --history-only]
//
// --peer: one more program started in turn with the others and weighed
// against, without a target (another build of the program, say);
// --history-peer: the same for morvel-history (an older build, whose table
// must be the program's); --runs: starts of each program for the first
// answer line (60); --start-only: the first answer line alone, without the
// idle wait, the key scenarios and morvel-history; --history-only:
// morvel-history's reading alone.
// Where the start's time and pages go, measured by hand beside these figures:
// bench/README.md.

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
#include <utility>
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
// minimal libedit program's: seven tenths of its time, two fifths of its
// memory. Against a minimal readline program the ratios only inform.
constexpr double kBareTimeRatio = 1.5;
constexpr double kLibeditTimeRatio = 0.7;
constexpr double kLibeditMemoryRatio = 0.4;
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
  const std::string suffix = unit.empty() ? "" : " " + unit;
  return Fixed(*median, decimals) + suffix + " (n=" + std::to_string(values.size()) + ", " +
         Fixed(*low, decimals) + ".." + Fixed(*high, decimals) + suffix + ")";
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

// The program's median over a rival's, against a target ratio where there
// is one.
TableRow RatioRow(const std::string& figure, const std::vector<double>& ours,
                  const std::vector<double>& theirs, const std::string& rival,
                  std::optional<double> target) {
  TableRow row;
  row.scenario = "first answer line";
  row.figure = "morvel / " + rival + ": " + figure;
  if (target) row.target = "<= " + Fixed(*target) + " x " + rival;
  const auto oursMedian = morvel::bench::Median(ours);
  const auto theirsMedian = morvel::bench::Median(theirs);
  if (oursMedian && theirsMedian && *theirsMedian > 0) {
    const double ratio = *oursMedian / *theirsMedian;
    row.measured = Fixed(ratio) + " x " + rival;
    row.verdict = !target ? Verdict::Info : ratio <= *target ? Verdict::Pass : Verdict::Fail;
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

  for (std::size_t i = 0; i < figures.size(); ++i) {
    const std::string who = i == 0 ? "morvel" : rivals[i - 1].name;
    const morvel::bench::StartupFigures& f = figures[i];
    report.rows.push_back(FigureRow(who, "exec to ready", f.milliseconds, "ms", 2));
    report.rows.push_back(FigureRow(who, "on the CPU until ready", f.cpuMilliseconds, "ms", 2));
    report.rows.push_back(FigureRow(who, "page faults until ready", f.minorFaults, "", 0));
    report.rows.push_back(FigureRow(who, "resident at ready", f.residentKiB, "KiB", 0));
    report.rows.push_back(FigureRow(who, "of it, files mapped", f.fileKiB, "KiB", 0));
    report.rows.push_back(FigureRow(who, "of it, anonymous", f.anonKiB, "KiB", 0));
  }
  for (std::size_t i = 0; i < rivals.size(); ++i) {
    const Rival& rival = rivals[i];
    const morvel::bench::StartupFigures& theirs = figures[i + 1];
    report.rows.push_back(RatioRow("exec to ready", ours.milliseconds, theirs.milliseconds,
                                   rival.name, rival.timeRatio));
    report.rows.push_back(RatioRow("on the CPU until ready", ours.cpuMilliseconds,
                                   theirs.cpuMilliseconds, rival.name, std::nullopt));
    report.rows.push_back(RatioRow("resident at ready", ours.residentKiB, theirs.residentKiB,
                                   rival.name, rival.memoryRatio));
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
               " [--readline <binary>] [--peer NAME=BINARY]... [--history-peer NAME=BINARY]..."
               " [--runs N] [--start-only | --history-only] [--size ROWSxCOLUMNS]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string morvelPath = std::filesystem::absolute(args[0]).string();
  std::string barePath = BesideSelf("bare_first_screen");
  std::string libeditPath = BesideSelf("libedit_first_screen");
  std::string readlinePath = BesideSelf("readline_first_screen");
  int runs = 60;
  bool startOnly = false;
  bool historyOnly = false;
  morvel::e2e::CursorPos size{25, 80};
  std::vector<Rival> peers;
  std::vector<std::pair<std::string, std::string>> historyPeers;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--bare" && i + 1 < args.size()) {
      barePath = std::filesystem::absolute(args[++i]).string();
    } else if (args[i] == "--libedit" && i + 1 < args.size()) {
      libeditPath = std::filesystem::absolute(args[++i]).string();
    } else if (args[i] == "--readline" && i + 1 < args.size()) {
      readlinePath = std::filesystem::absolute(args[++i]).string();
    } else if (args[i] == "--peer" && i + 1 < args.size()) {
      const std::string peer = args[++i];
      const std::size_t equals = peer.find('=');
      if (equals == std::string::npos || equals == 0) return Usage();
      peers.push_back({peer.substr(0, equals),
                       std::filesystem::absolute(peer.substr(equals + 1)).string(), std::nullopt,
                       std::nullopt, true});
    } else if (args[i] == "--history-peer" && i + 1 < args.size()) {
      const std::string peer = args[++i];
      const std::size_t equals = peer.find('=');
      if (equals == std::string::npos || equals == 0) return Usage();
      historyPeers.emplace_back(peer.substr(0, equals),
                                std::filesystem::absolute(peer.substr(equals + 1)).string());
    } else if (args[i] == "--runs" && i + 1 < args.size()) {
      runs = std::atoi(args[++i].c_str());
      if (runs < 1) return Usage();
    } else if (args[i] == "--start-only") {
      startOnly = true;
    } else if (args[i] == "--history-only") {
      historyOnly = true;
    } else if (args[i] == "--size" && i + 1 < args.size()) {
      // The keystroke scenarios' window, ROWSxCOLUMNS.
      const std::string text = args[++i];
      const std::size_t x = text.find('x');
      if (x == std::string::npos) return Usage();
      size = {std::atoi(text.substr(0, x).c_str()), std::atoi(text.substr(x + 1).c_str())};
      if (size.row < 2 || size.col < 2) return Usage();
    } else {
      return Usage();
    }
  }
  if (startOnly && historyOnly) return Usage();
  const std::string historyPath =
      (std::filesystem::path(morvelPath).parent_path() / "morvel-history").string();
  std::vector<std::string> paths{morvelPath, barePath, libeditPath, readlinePath, historyPath};
  for (const Rival& peer : peers) paths.push_back(peer.path);
  for (const auto& peer : historyPeers) paths.push_back(peer.second);
  for (const std::string& path : paths) {
    if (access(path.c_str(), X_OK) != 0) {
      std::cerr << "morvel_bench: cannot run " << path << "\n";
      return 2;
    }
  }

  signal(SIGALRM, GiveUp);
  alarm(kWatchdogSeconds);

  Report report;
  std::cout << "morvel_bench: " << morvelPath << " at 80 x 25\n" << std::flush;
  std::vector<Rival> rivals{
      {"libedit", libeditPath, kLibeditTimeRatio, kLibeditMemoryRatio, false},
      {"readline", readlinePath, std::nullopt, std::nullopt, false},
      {"bare", barePath, kBareTimeRatio, std::nullopt, true},
  };
  rivals.insert(rivals.end(), peers.begin(), peers.end());
  if (!historyOnly) StartupRows(morvelPath, rivals, runs, report);
  if (!startOnly && !historyOnly) {
    IdleRow(morvelPath, report);
    if (size != morvel::e2e::CursorPos{25, 80}) {
      std::cout << "morvel_bench: the keystroke scenarios at " << size.col << " x " << size.row
                << "\n"
                << std::flush;
    }
    morvel::bench::RunScenarios(morvelPath, report, size);
  }
  if (!startOnly) morvel::bench::HistoryThroughput(historyPath, historyPeers, report);

  std::cout << "\n" << morvel::bench::FormatTable(report.rows);
  int missed = 0;
  for (const TableRow& row : report.rows) {
    if (row.verdict == Verdict::Fail || row.verdict == Verdict::NoFigure) ++missed;
  }
  std::cout << "\n" << missed << " figure(s) missed their target or could not be measured\n";
  for (const std::string& note : report.notes) std::cout << "\nnote: " << note << "\n";
  return 0;
}
