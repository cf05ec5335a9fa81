// morvel-history: the calculator's two models over time, from the three rate
// series people download. Reads BILL.csv BOND.csv FUNDS.csv whole, then
// writes the weekly table as CSV, or draws it as a chart on the terminal.
// Exit status: 0 done, 1 bad input (nothing written to standard output),
// 2 a usage error.

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/capabilities.h"
#include "console/screen/picture.h"
#include "fault/fault.h"
#include "history/chart_layout.h"
#include "history/command_line.h"
#include "history/input_error.h"
#include "history/model_table.h"
#include "history/rate_series.h"
#include "history/weekly_averages.h"
#include "terminfo/entry.h"

namespace {

using namespace morvel::history;

constexpr char kProgram[] = "morvel-history";
constexpr int kFailure = 1;
constexpr int kUsage = 2;
// CSV is written in pieces of about this size.
constexpr std::size_t kWriteSize = 1 << 16;

// The terminfo colour numbers of the chart's inks.
constexpr int kRed = 1;
constexpr int kGreen = 2;
constexpr int kYellow = 3;

int UsageError(const std::string& error) {
  std::cerr << kProgram << ": " << error << "\n"
            << UsageLine() << "Try '" << kProgram << " --help' for more information.\n";
  return kUsage;
}

int Failure(const std::string& error) {
  std::cerr << kProgram << ": " << error << "\n";
  return kFailure;
}

// Everything of `bytes` to standard output; the error number when that fails.
int WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// The table, each week's figures evaluated as it is written: the models
// cannot fault on rates within the range a series is read with, so nothing
// can stop the table half-way but standard output itself.
int WriteCsv(const std::vector<WeekAverages>& weeks) {
  std::string out = kCsvHeader;
  out.reserve(kWriteSize + 128);
  for (const WeekAverages& week : weeks) {
    AppendCsvRow(out, EvaluateModels(week));
    if (out.size() >= kWriteSize) {
      if (const int error = WriteAll(out); error != 0) {
        return Failure(std::string("standard output: ") + std::strerror(error));
      }
      out.clear();
    }
  }
  if (const int error = WriteAll(out); error != 0) {
    return Failure(std::string("standard output: ") + std::strerror(error));
  }
  return 0;
}

// The terminal the chart is drawn on: what its entry can do and its size.
struct ChartTerminal {
  morvel::console::TerminalCapabilities caps;
  int rows = 0;
  int columns = 0;
  bool colours = false;
};

int NumberFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : 0;
}

// The terminal for --plot, or the reason there is none to draw on.
std::string FindChartTerminal(ChartTerminal& terminal) {
  if (isatty(STDOUT_FILENO) != 1) return "--plot draws on a terminal; standard output is none";
  const char* type = std::getenv("TERM");
  terminal.caps = morvel::console::TerminalCapabilities::From(
      morvel::terminfo::Entry::Load(type != nullptr ? type : ""));
  if (!terminal.caps.Addressable()) {
    return "--plot needs a terminal that can address the cursor (TERM=" +
           std::string(type != nullptr ? type : "") + ")";
  }
  winsize window{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0) {
    terminal.rows = window.ws_row;
    terminal.columns = window.ws_col;
  }
  if (terminal.rows <= 0) terminal.rows = NumberFromEnvironment("LINES");
  if (terminal.columns <= 0) terminal.columns = NumberFromEnvironment("COLUMNS");
  if (terminal.rows <= 0) terminal.rows = 24;
  if (terminal.columns <= 0) terminal.columns = 80;
  // The chart leaves the last row to the shell.
  if (terminal.rows - 1 < kSmallestChartRows || terminal.columns < kSmallestChartColumns) {
    return "--plot needs a window of at least " + std::to_string(kSmallestChartRows + 1) +
           " rows and " + std::to_string(kSmallestChartColumns) + " columns; this one is " +
           std::to_string(terminal.rows) + " by " + std::to_string(terminal.columns);
  }
  const char* noColour = std::getenv("NO_COLOR");
  terminal.colours = noColour == nullptr || *noColour == '\0';
  return {};
}

int InkColour(Ink ink) {
  switch (ink) {
    case Ink::ModelA:
      return kGreen;
    case Ink::ModelB:
      return kRed;
    case Ink::HalfLine:
      return kYellow;
    case Ink::Plain:
      break;
  }
  return -1;
}

int DrawChart(const ChartTerminal& terminal, const std::vector<WeekAverages>& weeks) {
  std::vector<ModelRow> rows;
  rows.reserve(weeks.size());
  for (const WeekAverages& week : weeks) rows.push_back(EvaluateModels(week));
  const Chart chart = LayOutChart(rows, terminal.rows - 1, terminal.columns);
  morvel::console::Picture picture;
  picture.rows = chart.rows;
  picture.columns = chart.columns;
  picture.cells.reserve(chart.cells.size());
  for (const ChartCell& cell : chart.cells) {
    picture.cells.push_back({cell.glyph, InkColour(cell.ink)});
  }
  const std::string bytes = DrawPicture(terminal.caps, picture, terminal.colours);
  if (const int error = WriteAll(bytes); error != 0) {
    return Failure(std::string("the terminal: ") + std::strerror(error));
  }
  return 0;
}

std::string Range(const HistoryOptions& options) {
  std::string range;
  if (options.from) range += " from " + IsoDate(*options.from);
  if (options.to) range += " to " + IsoDate(*options.to);
  return range;
}

// The weeks asked for, from the three files read whole; the series are let
// go once their averages are taken.
std::vector<WeekAverages> AskedWeeks(const HistoryOptions& options) {
  std::array<RateSeries, kRates> series;
  for (std::size_t i = 0; i < series.size(); ++i) series[i] = ReadSeriesFile(options.files[i]);
  std::vector<WeekAverages> all = WeeklyAverages(series);
  const Day first = all.front().friday;
  const Day last = all.back().friday;
  std::vector<WeekAverages> weeks = WeeksWithin(std::move(all), options.from, options.to);
  if (weeks.empty()) {
    throw InputError({}, 0,
                     "no week" + Range(options) + ": the weeks run from " + IsoDate(first) +
                         " to " + IsoDate(last));
  }
  return weeks;
}

int Run(const HistoryOptions& options) {
  ChartTerminal terminal;
  if (options.plot) {
    if (const std::string problem = FindChartTerminal(terminal); !problem.empty()) {
      return UsageError(problem);
    }
  }
  try {
    const std::vector<WeekAverages> weeks = AskedWeeks(options);
    return options.plot ? DrawChart(terminal, weeks) : WriteCsv(weeks);
  } catch (const InputError& error) {
    return Failure(error.what());
  } catch (const morvel::Fault& fault) {
    return Failure(std::string(fault.message()) + " in the models");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  switch (parsed.action) {
    case ParsedCommandLine::Action::Help:
      std::cout << HelpText();
      return 0;
    case ParsedCommandLine::Action::Version:
      std::cout << VersionText();
      return 0;
    case ParsedCommandLine::Action::UsageError:
      return UsageError(parsed.error);
    case ParsedCommandLine::Action::Run:
      break;
  }
  return Run(parsed.options);
}
