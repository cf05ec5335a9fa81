// morvel-history: the calculator's two models over time, from the three rate
// series people download. Reads BILL.csv BOND.csv FUNDS.csv whole, then
// writes the weekly table as CSV, or draws it as a chart on the terminal.
// Exit status: 0 done, 1 bad input (nothing written to standard output),
// 2 a usage error.

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/capabilities.h"
#include "console/screen/picture.h"
#include "console/terminal/window_size.h"
#include "fault/fault.h"
#include "history/business_cycles.h"
#include "history/chart_layout.h"
#include "history/command_line.h"
#include "history/evaluated_rows.h"
#include "history/fetched_series.h"
#include "history/input_error.h"
#include "history/model_table.h"
#include "history/months.h"
#include "history/rate_series.h"
#include "history/recession_file.h"
#include "history/recession_outcome.h"
#include "history/scorecard.h"
#include "history/series_dating.h"
#include "history/series_files.h"
#include "history/weekly_averages.h"
#include "messages/visible_text.h"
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
// The background of the recession months.
constexpr int kBlue = 4;

// Every message goes out through this: what came from outside (a file's
// name, a line of it, an argument, TERM) shows no control to the terminal.
void SayError(const std::string& error) {
  std::cerr << morvel::messages::VisibleText(std::string(kProgram) + ": " + error) << "\n";
}

int UsageError(const std::string& error) {
  SayError(error);
  std::cerr << UsageLine() << "Try '" << kProgram << " --help' for more information.\n";
  return kUsage;
}

int Failure(const std::string& error) {
  SayError(error);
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

int WriteFailure(int error) {
  return Failure(std::string("standard output: ") + std::strerror(error));
}

// The table, from rows evaluated whole beforehand; with a chronology, each
// row with its outcome.
int WriteCsv(const std::vector<ModelRow>& rows, const Chronology* outcomes) {
  std::string out = outcomes != nullptr ? kCsvHeaderWithOutcome : kCsvHeader;
  out.reserve(kWriteSize + 128);
  for (const ModelRow& row : rows) {
    if (outcomes != nullptr) {
      AppendCsvRow(out, row, RecessionAhead(*outcomes, row.week.friday));
    } else {
      AppendCsvRow(out, row);
    }
    if (out.size() >= kWriteSize) {
      if (const int error = WriteAll(out); error != 0) return WriteFailure(error);
      out.clear();
    }
  }
  if (const int error = WriteAll(out); error != 0) return WriteFailure(error);
  return 0;
}

// The terminal the chart is drawn on: what its entry can do and its size.
struct ChartTerminal {
  morvel::console::TerminalCapabilities caps;
  int rows = 0;
  int columns = 0;
  bool colours = false;
};

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

// What standard output is, when it is not a terminal, in the words of
// someone who sent it there.
std::string StandardOutputKind() {
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) != 0) return "closed";
  if (S_ISFIFO(status.st_mode)) return "a pipe";
  if (S_ISREG(status.st_mode)) return "a file";
  if (S_ISSOCK(status.st_mode)) return "a socket";
  return "a device that is not a terminal";
}

// The terminal for --plot, or the reason there is none to draw on.
std::string FindChartTerminal(ChartTerminal& terminal) {
  if (isatty(STDOUT_FILENO) != 1) {
    return "--plot draws the chart on a terminal, but standard output is " + StandardOutputKind() +
           "; without --plot the table is written as CSV";
  }
  const std::string_view type = Variable("TERM");
  const morvel::terminfo::Entry entry = morvel::terminfo::Entry::Load(type);
  terminal.caps = morvel::console::TerminalCapabilities::From(entry);
  if (!terminal.caps.Addressable()) {
    return "--plot needs a terminal that can address the cursor (TERM=" +
           morvel::messages::Shortened(type) + ")";
  }
  // The size as the calculator takes it where the terminal tells none.
  morvel::console::ScreenSize reported{0, 0};
  if (winsize window{}; ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0) {
    reported = {window.ws_row, window.ws_col};
  }
  const morvel::console::ScreenSize size =
      morvel::console::ChooseSize({reported, Variable("LINES"), Variable("COLUMNS"),
                                   std::max(entry.Number("lines"), 0),
                                   std::max(entry.Number("cols"), 0)});
  terminal.rows = size.rows;
  terminal.columns = size.columns;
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

// Whether each week's Friday falls in a month of recession.
std::vector<bool> RecessionWeeks(const std::vector<ModelRow>& rows, const Chronology& chronology) {
  std::vector<bool> recession;
  recession.reserve(rows.size());
  for (const ModelRow& row : rows) {
    recession.push_back(chronology.InRecession(MonthOf(row.week.friday)));
  }
  return recession;
}

int DrawChart(const ChartTerminal& terminal, const std::vector<ModelRow>& rows,
              const Chronology& chronology) {
  const Chart chart =
      LayOutChart(rows, terminal.rows - 1, terminal.columns, RecessionWeeks(rows, chronology));
  morvel::console::Picture picture;
  picture.rows = chart.rows;
  picture.columns = chart.columns;
  picture.cells.reserve(chart.cells.size());
  for (const ChartCell& cell : chart.cells) {
    picture.cells.push_back({cell.glyph, InkColour(cell.ink), cell.shaded ? kBlue : -1});
  }
  const std::string bytes = DrawPicture(terminal.caps, picture, terminal.colours);
  if (const int error = WriteAll(bytes); error != 0) {
    return Failure(std::string("the terminal: ") + std::strerror(error));
  }
  return 0;
}

int WriteScorecard(const std::vector<ModelRow>& rows, const Chronology& chronology,
                   Threshold threshold) {
  if (const int error = WriteAll(Scorecard(rows, chronology, threshold)); error != 0) {
    return WriteFailure(error);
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
  std::array<RateSeries, kRates> series = ReadSeriesFiles(options.files);
  for (RateSeries& one : series) {
    one = CountedWhenKnown(std::move(one));
    if (options.closes) one = WeeklyCloses(std::move(one));
  }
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

// The recession months, where what is asked for needs them.
std::optional<Chronology> AskedChronology(const HistoryOptions& options) {
  if (!options.outcome && !options.score && !options.plot) return std::nullopt;
  return options.recessions ? ReadRecessionFile(*options.recessions) : BuiltInChronology();
}

int Run(const HistoryOptions& options) {
  ChartTerminal terminal;
  if (options.plot) {
    if (const std::string problem = FindChartTerminal(terminal); !problem.empty()) {
      return UsageError(problem);
    }
  }
  try {
    const std::optional<Chronology> chronology = AskedChronology(options);
    const std::vector<ModelRow> rows = EvaluatedRows(AskedWeeks(WithFetchedSeries(options)));
    if (options.plot) return DrawChart(terminal, rows, *chronology);
    if (options.score) return WriteScorecard(rows, *chronology, options.threshold);
    return WriteCsv(rows, options.outcome ? &*chronology : nullptr);
  } catch (const InputError& error) {
    return Failure(error.what());
  } catch (const morvel::Fault& fault) {
    return Failure(std::string(fault.message()) + " in the models");
  }
}

// --help and --version: their text, and exit 1 when it cannot be written.
int Answer(const std::string& text) {
  if (const int error = WriteAll(text); error != 0) return WriteFailure(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  switch (parsed.action) {
    case ParsedCommandLine::Action::Help:
      return Answer(HelpText());
    case ParsedCommandLine::Action::Version:
      return Answer(VersionText());
    case ParsedCommandLine::Action::UsageError:
      return UsageError(parsed.error);
    case ParsedCommandLine::Action::Run:
      break;
  }
  return Run(parsed.options);
}
