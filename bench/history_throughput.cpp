#include "bench/history_throughput.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace morvel::bench {
namespace {

// The synthetic series: 10 million lines over the three files. Dates of four
// digits hold 3.65 million days, so these are daily, weekends too, from the
// year 1 on.
constexpr std::size_t kSyntheticLines = 10'000'000;
constexpr int kSixtyYearRuns = 15;
constexpr int kSyntheticRuns = 7;
// pandas takes seconds where the others take a tenth of one.
constexpr int kPandasRuns = 3;

// The targets: the table of the synthetic series in at most 2.5 times the
// time it takes to read their bytes and count their lines, and in at most a
// third of the time of a pandas script doing the same job.
constexpr double kWcRatio = 2.5;
constexpr double kPandasRatio = 1.0 / 3.0;

// Debian's python3, with its python3-pandas, whatever python3 is first on
// the PATH; and the script, from the source tree.
constexpr char kPython[] = "/usr/bin/python3";
constexpr char kPandasScript[] = MORVEL_BENCH_PANDAS_SCRIPT;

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

// A program that reads the three files: morvel-history, an older build of
// it, or one of its peers.
struct Reader {
  std::string name;               // as the table names it
  std::vector<std::string> argv;  // the files follow
  int runs = 0;                   // runs of it, each in a round of its own
  bool isHistory = false;         // morvel-history or a build of it: same output
  double target = 0.0;            // the program's time over its, at most; 0 for none
};

// `problem` says why when `ok` is false. The time and peak are filled in only once the child has
// been waited for.
struct RunFigures {
  bool ok = false;
  double seconds = 0.0;
  long peakKiB = 0;
  std::string problem;
};

// Runs `argv` and then the files, standard output to `output` (/dev/null
// when timed); the time from the fork to the end, and the peak resident of
// the process and the children it waited for.
RunFigures RunOnce(const std::vector<std::string>& argv, const std::vector<std::string>& files,
                   const std::string& output) {
  RunFigures figures;
  std::vector<std::string> words = argv;
  words.insert(words.end(), files.begin(), files.end());
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  if (pid < 0) {
    figures.problem = "fork failed";
    return figures;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    figures.problem = "wait4 failed";
    return figures;
  }
  figures.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  figures.peakKiB = usage.ru_maxrss;
  figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!figures.ok) figures.problem = argv[0] + " ended with status " + std::to_string(status);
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

bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream one(a, std::ios::binary);
  std::ifstream other(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(one), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(other), std::istreambuf_iterator<char>());
}

// The CSV of the pandas script against the program's: the same weeks, and
// each figure within the last digit's rounding of binary floating point.
// Read a line at a time, as the files are compared, so that the bench stays
// small: a run's peak resident counts what the bench held when it forked.
std::string TablesDiffer(const std::string& ours, const std::string& pandas) {
  std::ifstream a(ours);
  std::ifstream b(pandas);
  std::string lineA;
  std::string lineB;
  for (std::size_t line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return {};
    if (moreA != moreB) return "the tables have different lengths";
    if (lineA == lineB) continue;
    if (line == 1) return "the headers differ: " + lineA + " / " + lineB;
    std::istringstream fieldsA(lineA);
    std::istringstream fieldsB(lineB);
    std::string fieldA;
    std::string fieldB;
    for (int field = 0; std::getline(fieldsA, fieldA, ','); ++field) {
      if (!std::getline(fieldsB, fieldB, ',')) return "line " + std::to_string(line) + " is short";
      if (field == 0 ? fieldA != fieldB
                     : std::abs(std::stod(fieldA) - std::stod(fieldB)) > 0.0101) {
        return "line " + std::to_string(line) + ": " + lineA + " / " + lineB;
      }
    }
  }
}

void Measure(const std::string& scenario, const std::vector<Reader>& readers,
             const std::vector<std::string>& files, std::size_t lines,
             const std::filesystem::path& directory, Report& report) {
  // Each reader's output once, untimed: a build of the program must write
  // the program's table byte for byte, the pandas script the same weeks.
  std::vector<std::string> outputs;
  for (std::size_t i = 0; i < readers.size(); ++i) {
    outputs.push_back((directory / ("output" + std::to_string(i) + ".csv")).string());
    const RunFigures figures = RunOnce(readers[i].argv, files, outputs[i]);
    if (!figures.ok) {
      report.notes.push_back(scenario + ": " + readers[i].name + ": " + figures.problem);
      outputs[i].clear();
    }
  }
  for (std::size_t i = 1; i < readers.size(); ++i) {
    if (outputs[i].empty() || outputs[0].empty()) continue;
    if (readers[i].isHistory && !SameBytes(outputs[0], outputs[i])) {
      report.notes.push_back(scenario + ": the table of " + readers[i].name +
                             " differs from the program's");
    } else if (readers[i].name == "pandas") {
      if (const std::string difference = TablesDiffer(outputs[0], outputs[i]);
          !difference.empty()) {
        report.notes.push_back(scenario + ": pandas' table differs: " + difference);
      }
    }
  }
  for (const std::string& output : outputs) {
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
  }

  // Then the runs, the readers in turn in each round, so that a machine
  // whose load changes weighs on all of them alike.
  std::vector<std::vector<double>> seconds(readers.size());
  std::vector<std::vector<double>> peakKiB(readers.size());
  std::vector<bool> failed(readers.size(), false);
  int rounds = 0;
  for (const Reader& reader : readers) rounds = std::max(rounds, reader.runs);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < readers.size(); ++i) {
      if (failed[i] || round >= readers[i].runs) continue;
      const RunFigures figures = RunOnce(readers[i].argv, files, "/dev/null");
      if (!figures.ok) {
        failed[i] = true;
        continue;
      }
      seconds[i].push_back(figures.seconds);
      peakKiB[i].push_back(static_cast<double>(figures.peakKiB));
    }
  }

  auto row = [&](const std::string& figure, const std::vector<double>& values, int decimals,
                 const std::string& unit) {
    TableRow table;
    table.scenario = scenario;
    table.figure = figure + ", median";
    table.measured = values.empty() ? "not measured" : Spread(values, decimals, unit);
    table.verdict = values.empty() ? Verdict::NoFigure : Verdict::Info;
    report.rows.push_back(table);
  };
  for (std::size_t i = 0; i < readers.size(); ++i) {
    std::vector<double> milliseconds;
    std::vector<double> linesPerSecond;
    for (const double s : seconds[i]) {
      milliseconds.push_back(s * 1e3);
      linesPerSecond.push_back(static_cast<double>(lines) / s / 1e6);
    }
    if (i == 0) row(readers[i].name + ": lines read per second", linesPerSecond, 2, "M lines/s");
    row(readers[i].name + ": run to the end", milliseconds, 1, "ms");
    row(readers[i].name + ": peak resident", peakKiB[i], 0, "KiB");
  }
  for (std::size_t i = 1; i < readers.size(); ++i) {
    TableRow ratio;
    ratio.scenario = scenario;
    ratio.figure = readers[0].name + " / " + readers[i].name + ": run to the end";
    const auto ours = Median(seconds[0]);
    const auto theirs = Median(seconds[i]);
    const double target = readers[i].target;
    if (target > 0) ratio.target = "<= " + Fixed(target, 2) + " x " + readers[i].name;
    if (ours && theirs && *theirs > 0) {
      const double value = *ours / *theirs;
      ratio.measured = Fixed(value, 2) + " x " + readers[i].name;
      ratio.verdict = target <= 0 ? Verdict::Info : value <= target ? Verdict::Pass : Verdict::Fail;
    } else {
      ratio.measured = "no figure for one of them";
      ratio.verdict = Verdict::NoFigure;
    }
    report.rows.push_back(ratio);
  }
}

bool PandasIsThere() { return RunOnce({kPython, "-c", "import pandas"}, {}, "/dev/null").ok; }

}  // namespace

void HistoryThroughput(const std::string& historyBinary,
                       const std::vector<std::pair<std::string, std::string>>& peers,
                       Report& report) {
  std::error_code error;
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("morvel-bench-history-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory, error);
  if (error) {
    report.notes.push_back("morvel-history: cannot make " + directory.string());
    return;
  }
  const bool pandas = PandasIsThere();
  if (!pandas) {
    report.notes.push_back("morvel-history: " + std::string(kPython) +
                           " has no pandas (Debian's python3-pandas): no pandas figures");
  }
  // The targets are the synthetic series': on a small file the figures are
  // the programs' starts, which the ratios then only report.
  auto readers = [&](int runs, int pandasRuns, bool withTargets) {
    std::vector<Reader> list{{"morvel-history", {historyBinary}, runs, true, 0.0}};
    for (const auto& [name, binary] : peers) list.push_back({name, {binary}, runs, true, 0.0});
    // Reading the bytes and counting their lines: what no reader of the
    // files can do in less. The names are arguments, never part of the
    // shell's text.
    list.push_back({"wc", {"/bin/sh", "-c", "cat -- \"$@\" | wc -l", "sh"}, runs, false,
                    withTargets ? kWcRatio : 0.0});
    if (pandas) {
      list.push_back({"pandas", {kPython, kPandasScript}, pandasRuns, false,
                      withTargets ? kPandasRatio : 0.0});
    }
    return list;
  };

  // 60 years of weekdays, 1964 to 2023: 15,650 lines a file.
  std::vector<std::string> daily;
  std::size_t dailyLines = 0;
  for (unsigned i = 0; i < 3; ++i) {
    daily.push_back((directory / ("daily" + std::to_string(i) + ".csv")).string());
    dailyLines += WriteSeries(daily.back(), {1964, 1, 1}, 15'650, true, 7 + i);
  }
  Measure("history, 60 years daily (" + std::to_string(dailyLines) + " lines)",
          readers(kSixtyYearRuns, kPandasRuns, false), daily, dailyLines, directory, report);

  std::vector<std::string> synthetic;
  std::size_t syntheticLines = 0;
  for (unsigned i = 0; i < 3; ++i) {
    synthetic.push_back((directory / ("synthetic" + std::to_string(i) + ".csv")).string());
    const std::size_t share = (kSyntheticLines + 2 - i) / 3 - 1;  // the header is a line too
    syntheticLines += WriteSeries(synthetic.back(), {1, 1, 1}, share, false, 70 + i);
  }
  Measure("history, synthetic (" + std::to_string(syntheticLines) + " lines)",
          readers(kSyntheticRuns, kPandasRuns, true), synthetic, syntheticLines, directory, report);

  std::filesystem::remove_all(directory, error);
}

}  // namespace morvel::bench
