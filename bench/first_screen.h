#pragma once

// The first answer line: the moment the first question stands complete on the
// screen with the cursor behind it and the program waits for a key. Used to
// start every scenario, and timed, with the memory it holds then, against a
// bare program that shows the same screen with one write and a minimal
// libedit program that asks the same question.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pty_session.h"

namespace morvel::bench {

inline constexpr std::string_view kFirstQuestion =
    "ENTER 3 MONTH TREASURY BILL YIELD (%) [ 4.55 ] ? ";

e2e::SessionOptions BenchOptions(const std::string& program, int rows = 25, int columns = 80);

// Whether the question row is complete, the cursor stands right behind its
// "? ", and the program is waiting for input with all it wrote drawn.
bool FirstAnswerLineReady(e2e::PtySession& session);

// Waits for FirstAnswerLineReady, looking often; the time it first held,
// measured from `start`, or nothing at the deadline.
std::optional<std::chrono::microseconds> WaitFirstAnswerLine(
    e2e::PtySession& session, std::chrono::steady_clock::time_point start,
    e2e::Millis deadline = e2e::Millis(5000));

// Read the moment each run is ready. The kernel's counts (CPU time, page
// faults) are the process's since its fork, so they hold the few steps of the
// harness's child before the exec as well, the same for every program.
struct StartupFigures {
  std::vector<double> milliseconds;     // one per run that got ready
  std::vector<double> cpuMilliseconds;  // on the CPU until then, user and kernel
  std::vector<double> minorFaults;      // page faults until then
  std::vector<double> majorFaults;      // of those, the ones that read a disk
  std::vector<double> residentKiB;      // the resident set then, one per such run
  std::vector<double> fileKiB;          // of it, the pages of mapped files
  std::vector<double> anonKiB;          // and the anonymous ones
  int failures = 0;                     // runs that did not
  std::vector<std::string> screen;      // the first ready screen, for comparison
  std::string problem;                  // the first failure, described
};

// Starts the program `runs` times and times each first answer line.
StartupFigures TimeFirstAnswerLine(const std::string& program, int runs);

// Runs the programs in turn, `runs` rounds of one start each, so that a
// change in the machine's load falls on all alike; their figures in the same
// order.
std::vector<StartupFigures> TimeInTurn(const std::vector<std::string>& programs, int runs);

struct IdleFigures {
  bool measured = false;
  std::uint64_t ticks = 0;        // utime + stime over the wait
  std::uint64_t onCpuMicros = 0;  // from the scheduler, finer than ticks
  std::uint64_t wakeups = 0;      // voluntary context switches
  double seconds = 0;
  std::string problem;
};

// The CPU the program uses while it waits `wait` for a key at its first
// answer line.
IdleFigures MeasureIdle(const std::string& program, std::chrono::milliseconds wait);

}  // namespace morvel::bench
