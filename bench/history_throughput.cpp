/*
 * Measures how fast the history program reads its input, by writing rate series to temporary files
 * and running the program on them. Each of the two scenarios makes three files, adds up their
 * lines and hands both to Measure, which starts the program several times and appends its rows and
 * notes to the caller's report. The line total must be that of the files just written, since the
 * speed is worked out from it. The files are removed after the last run.
 */
#include "bench/history_throughput.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

namespace morvel::bench {
namespace {

// The synthetic series: 10 million lines over the three files. Dates of four
// digits hold 3.65 million days, so these are daily, weekends too, from the
// year 1 on.
constexpr std::size_t kSyntheticLines = 10'000'000;
constexpr int kSixtyYearRuns = 15;
constexpr int kSyntheticRuns = 3;

struct Date {
  int year;
  int month;
  int day;
};

bool IsLeap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Moves the date on by one day in place. Months count from 1, hence the table index month - 1.
// December 31 becomes day 32, then day 1 of month 13, then January 1 of the next year.
void NextDay(Date& date) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int days = date.month == 2 && IsLeap(date.year) ? 29 : kDays[date.month - 1];
  if (++date.day <= days) return;
  date.day = 1;
  if (++date.month <= 12) return;
  date.month = 1;
  ++date.year;
}

// 0 Sunday .. 6 Saturday, by Zeller's congruence.
int Weekday(const Date& date) {
  int m = date.month;
  int y = date.year;
  // The formula counts January and February as months 13 and 14 of the year before, which puts the
  // leap day at the end of its year. For 1964-01-01, m is 13 and y is 1963, so the sum is 1 + 36 +
  // 1963 + 490 - 19 + 4 = 2475.
  if (m < 3) {
    m += 12;
    --y;
  }
  // Here 0 means Saturday, and adding 6 modulo 7 shifts that to 0 for Sunday. The sum 2475 leaves
  // 4, which becomes 3, a Wednesday.
  const int h = (date.day + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400) % 7;
  return (h + 6) % 7;
}

// Writes a series of `lines` lines after the header from `start`: weekdays
// only or every day, a rate that drifts by a few hundredths, and now and then
// a day without an observation. Returns the lines written, the header too.
std::size_t WriteSeries(const std::string& path, Date date, std::size_t lines, bool weekdaysOnly,
                        unsigned seed) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return 0;
  std::fputs("observation_date,RATE\n", file);
  int hundredths = 450;
  unsigned state = seed;
  // Starts at 1 for the header, so the loop ends after `lines` data lines and the result is lines
  // + 1.
  std::size_t written = 1;
  while (written <= lines) {
    const bool weekend = Weekday(date) == 0 || Weekday(date) == 6;
    if (!weekdaysOnly || !weekend) {
      state = state * 1664525u + 1013904223u;
      // Each step is -3 to 3 hundredths, held between 0.05 and 19.00. The remainder becomes an int
      // before 3 is taken off, as an unsigned value would wrap below zero.
      hundredths = std::clamp(hundredths + static_cast<int>((state >> 24) % 7) - 3, 5, 1900);
      // About one line in 50 gets a lone dot in place of a rate. It still counts as a line.
      if ((state >> 8) % 50 == 0) {
        std::fprintf(file, "%04d-%02d-%02d,.\n", date.year, date.month, date.day);
      } else {
        std::fprintf(file, "%04d-%02d-%02d,%d.%02d\n", date.year, date.month, date.day,
                     hundredths / 100, hundredths % 100);
      }
      ++written;
    }
    // Outside the if, because the date must also move past skipped weekends or the loop would
    // never end.
    NextDay(date);
  }
  std::fclose(file);
  return written;
}

// `problem` says why when `ok` is false. The time and peak are filled in only once the child has
// been waited for.
struct RunFigures {
  bool ok = false;
  double seconds = 0.0;
  long peakKiB = 0;
  std::string problem;
};

// Runs the program once on exactly three files. The clock starts before the fork, so the time
// covers starting the process and its exit as well as the reading.
RunFigures RunOnce(const std::string& binary, const std::vector<std::string>& files) {
  RunFigures figures;
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(binary.c_str(), binary.c_str(), files[0].c_str(), files[1].c_str(), files[2].c_str(),
          static_cast<char*>(nullptr));
    // Reached only if exec failed. _exit leaves without flushing the stdio buffers copied from the
    // parent, and the status 127 makes the run count as failed.
    _exit(127);
  }
  if (pid < 0) {
    figures.problem = "fork failed";
    return figures;
  }
  int status = 0;
  rusage usage{};
  // wait4 returns the resource usage of this one child, so the peak of an earlier run cannot mix
  // in. Linux gives ru_maxrss in KiB.
  if (wait4(pid, &status, 0, &usage) != pid) {
    figures.problem = "wait4 failed";
    return figures;
  }
  figures.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  figures.peakKiB = usage.ru_maxrss;
  figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // This is the raw wait status, not the exit code: an exit code of 1 appears as 256.
  if (!figures.ok) figures.problem = "morvel-history ended with status " + std::to_string(status);
  return figures;
}

std::string Fixed(double value, int decimals) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(decimals);
  out << value;
  return out.str();
}

// The values must not be empty, as the median and both ends are dereferenced unchecked. Measure
// tests for that first.
std::string Spread(const std::vector<double>& values, int decimals, const std::string& unit) {
  const auto median = Median(values);
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return Fixed(*median, decimals) + " " + unit + " (n=" + std::to_string(values.size()) + ", " +
         Fixed(*low, decimals) + ".." + Fixed(*high, decimals) + " " + unit + ")";
}

void Measure(const std::string& binary, const std::string& scenario,
             const std::vector<std::string>& files, std::size_t lines, int runs, Report& report) {
  std::vector<double> linesPerSecond;
  std::vector<double> milliseconds;
  std::vector<double> peakKiB;
  for (int run = 0; run < runs; ++run) {
    const RunFigures figures = RunOnce(binary, files);
    if (!figures.ok) {
      report.notes.push_back(scenario + ": " + figures.problem);
      // The first failure ends the scenario, but runs already measured are still reported, with
      // their smaller n.
      break;
    }
    // In millions: 10,000,000 lines in 2 s gives 5.00.
    linesPerSecond.push_back(static_cast<double>(lines) / figures.seconds / 1e6);
    milliseconds.push_back(figures.seconds * 1e3);
    peakKiB.push_back(static_cast<double>(figures.peakKiB));
  }
  // Adds a row even when nothing was measured, so the gap shows in the table as NoFigure.
  auto row = [&](const std::string& figure, const std::vector<double>& values, int decimals,
                 const std::string& unit) {
    TableRow table;
    table.scenario = scenario;
    table.figure = figure + ", median";
    table.measured = values.empty() ? "not measured" : Spread(values, decimals, unit);
    table.verdict = values.empty() ? Verdict::NoFigure : Verdict::Info;
    report.rows.push_back(table);
  };
  row("lines read per second", linesPerSecond, 2, "M lines/s");
  row("run to the end", milliseconds, 1, "ms");
  row("peak resident", peakKiB, 0, "KiB");
}

}  // namespace

void HistoryThroughput(const std::string& historyBinary, Report& report) {
  std::error_code error;
  // The process id in the name keeps benches that run at the same time out of each other's files.
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("morvel-bench-history-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory, error);
  if (error) {
    report.notes.push_back("morvel-history: cannot make " + directory.string());
    return;
  }

  // 60 years of weekdays, 1964 to 2023: 15,650 lines a file.
  std::vector<std::string> daily;
  std::size_t dailyLines = 0;
  for (unsigned i = 0; i < 3; ++i) {
    daily.push_back((directory / ("daily" + std::to_string(i) + ".csv")).string());
    // Each file gets its own seed, so the three series differ in rates and in missing days.
    dailyLines += WriteSeries(daily.back(), {1964, 1, 1}, 15'650, true, 7 + i);
  }
  Measure(historyBinary, "history, 60 years daily (" + std::to_string(dailyLines) + " lines)",
          daily, dailyLines, kSixtyYearRuns, report);

  std::vector<std::string> synthetic;
  std::size_t syntheticLines = 0;
  for (unsigned i = 0; i < 3; ++i) {
    synthetic.push_back((directory / ("synthetic" + std::to_string(i) + ".csv")).string());
    // Splits the total so that the three files with their headers make exactly 10,000,000 lines:
    // 3,333,334 + 3,333,333 + 3,333,333. The -1 leaves room for each header.
    const std::size_t share = (kSyntheticLines + 2 - i) / 3 - 1;  // the header is a line too
    syntheticLines += WriteSeries(synthetic.back(), {1, 1, 1}, share, false, 70 + i);
  }
  Measure(historyBinary, "history, synthetic (" + std::to_string(syntheticLines) + " lines)",
          synthetic, syntheticLines, kSyntheticRuns, report);

  // A failed run comes back from Measure normally, so the files are removed then too. The error
  // code keeps a failed removal from throwing.
  std::filesystem::remove_all(directory, error);
}

}  // namespace morvel::bench
