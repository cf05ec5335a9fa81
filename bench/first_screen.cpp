/*
 * Starts programs on a pseudo-terminal and measures them at the moment their first question is
 * ready for an answer. WaitFirstAnswerLine repeats the readiness test until it holds, and both the
 * startup timing and the idle measurement build on it. Startup runs gather in a StartupFigures
 * that the caller's loop passes from run to run, while the idle measurement compares two readings
 * of the kernel's counters around a sleep. Failures are recorded in the results, so one bad start
 * does not end the bench.
 */
#include "bench/first_screen.h"

#include <exception>
#include <memory>
#include <thread>

#include "bench/proc_counters.h"

namespace morvel::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Fine enough to time a start of a few milliseconds.
constexpr auto kLookInterval = std::chrono::microseconds(100);

}  // namespace

e2e::SessionOptions BenchOptions(const std::string& program, int rows, int columns) {
  e2e::SessionOptions options;
  options.program = program;
  options.rows = rows;
  options.columns = columns;
  return options;
}

bool FirstAnswerLineReady(e2e::PtySession& session) {
  const e2e::CursorPos cursor = session.Cursor();
  // The row is used as an index next, so a cursor outside the screen counts as not ready.
  if (cursor.row < 0 || cursor.row >= session.Rows()) return false;
  const std::string row = session.RawRow(cursor.row);
  const std::size_t length = kFirstQuestion.size();
  // The question is 49 characters long with its final blank, so the cursor must stand in column
  // 49, counted from 0. Only the start of the row is compared, as the row may be longer.
  if (cursor.col != static_cast<int>(length) || row.size() < length ||
      row.compare(0, length, kFirstQuestion) != 0) {
    return false;
  }
  const pid_t pid = session.Pid();
  const auto io = ReadIo(pid);
  // wchar counts the bytes the process has passed to its write calls. While the session has
  // received fewer, some output is still on its way and the screen may yet change. More is fine,
  // since a terminal can add bytes, such as a carriage return before a newline.
  return io && session.BytesReceived() >= io->wchar && WaitingForInput(pid);
}

std::optional<std::chrono::microseconds> WaitFirstAnswerLine(e2e::PtySession& session,
                                                             Clock::time_point start,
                                                             e2e::Millis deadline) {
  // The deadline runs from this call, but the time returned runs from `start`, which the caller
  // may have taken earlier.
  const auto giveUp = Clock::now() + deadline;
  while (Clock::now() < giveUp) {
    if (FirstAnswerLineReady(session)) {
      return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    }
    // Tested after readiness, so that a program that has ended is reported at once instead of
    // after the whole deadline.
    if (session.Ended()) return std::nullopt;
    std::this_thread::sleep_for(kLookInterval);
  }
  return std::nullopt;
}

namespace {

// Adds the outcome of one start to `figures`. The session lives only inside the try block, and
// `problem` keeps the text of the first failure while later ones are just counted.
void TimeOnce(const std::string& program, StartupFigures& figures) {
  try {
    // The clock starts when the session has forked: the child goes straight
    // on to exec, while the harness's own setup (the pseudo-terminal, the
    // emulator) stays outside the figure.
    e2e::PtySession session(BenchOptions(program));
    const auto start = Clock::now();
    const auto elapsed = WaitFirstAnswerLine(session, start);
    if (!elapsed) {
      ++figures.failures;
      if (figures.problem.empty()) figures.problem = "not ready in time:\n" + session.Dump();
      return;
    }
    // Read at once: the program is waiting for a key and holds still.
    const auto resident = ReadResident(session.Pid());
    const auto stat = ReadStat(session.Pid());
    const auto sched = ReadSched(session.Pid());
    if (!resident || !stat || !sched) {
      ++figures.failures;
      if (figures.problem.empty()) figures.problem = "its /proc figures could not be read";
      return;
    }
    // Nothing is stored until all three reads have succeeded, so the vectors keep equal lengths
    // and the same index means the same run. Microseconds become milliseconds here: 1710 is stored
    // as 1.71.
    figures.milliseconds.push_back(static_cast<double>(elapsed->count()) / 1000.0);
    figures.cpuMilliseconds.push_back(static_cast<double>(sched->onCpuNanoseconds) / 1e6);
    figures.minorFaults.push_back(static_cast<double>(stat->minorFaults));
    figures.majorFaults.push_back(static_cast<double>(stat->majorFaults));
    figures.residentKiB.push_back(static_cast<double>(resident->total));
    figures.fileKiB.push_back(static_cast<double>(resident->file));
    figures.anonKiB.push_back(static_cast<double>(resident->anon));
    if (figures.screen.empty()) figures.screen = session.Screen();
  } catch (const std::exception& error) {
    ++figures.failures;
    if (figures.problem.empty()) figures.problem = error.what();
  }
}

}  // namespace

StartupFigures TimeFirstAnswerLine(const std::string& program, int runs) {
  StartupFigures figures;
  for (int i = 0; i < runs; ++i) TimeOnce(program, figures);
  return figures;
}

std::vector<StartupFigures> TimeInTurn(const std::vector<std::string>& programs, int runs) {
  std::vector<StartupFigures> figures(programs.size());
  for (int i = 0; i < runs; ++i) {
    // Three programs and two rounds run in the order 0, 1, 2, 0, 1, 2.
    for (std::size_t p = 0; p < programs.size(); ++p) TimeOnce(programs[p], figures[p]);
  }
  return figures;
}

IdleFigures MeasureIdle(const std::string& program, std::chrono::milliseconds wait) {
  IdleFigures figures;
  try {
    e2e::PtySession session(BenchOptions(program));
    // Only success matters here, so the elapsed time is dropped. Waiting first keeps the work of
    // starting up out of the idle figures.
    if (!WaitFirstAnswerLine(session, Clock::now())) {
      figures.problem = "not ready in time:\n" + session.Dump();
      return figures;
    }
    const pid_t pid = session.Pid();
    const auto statBefore = ReadStat(pid);
    const auto schedBefore = ReadSched(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(wait);
    const auto statAfter = ReadStat(pid);
    const auto schedAfter = ReadSched(pid);
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The counters are unsigned and are subtracted below, so both readings must exist. On this
    // return `measured` stays false, which tells the caller to ignore the numbers.
    if (!statBefore || !statAfter || !schedBefore || !schedAfter) {
      figures.problem = "the program's /proc figures could not be read (has it ended?)";
      return figures;
    }
    figures.measured = true;
    figures.ticks = statAfter->ticks() - statBefore->ticks();
    // Whole microseconds only: a difference of 2,999 ns gives 2.
    figures.onCpuMicros = (schedAfter->onCpuNanoseconds - schedBefore->onCpuNanoseconds) / 1000;
    figures.wakeups = schedAfter->voluntarySwitches - schedBefore->voluntarySwitches;
  } catch (const std::exception& error) {
    figures.problem = error.what();
  }
  return figures;
}

}  // namespace morvel::bench
