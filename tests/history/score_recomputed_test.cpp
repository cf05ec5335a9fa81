// The scorecard on the real downloads in tests/data/rates, daily 2016-2025
// and monthly 1985-2025, held to a second computation written here from the
// scorecard's definitions alone: each week's outcome worked out day by day
// from the committee's peaks and troughs as this file states them, with the
// calendar of std::chrono; the figures taken from the CSV as printed; the
// ROC area counted pair by pair. Nothing of the program's own is called but
// the program itself.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.h"
#include "series_fixture.h"

namespace morvel::history {
namespace {

using namespace std::chrono;
using testing::RunHistory;
using testing::ScratchDirectory;

const std::string kRates = MORVEL_RATES_DIR;

// The business cycle's peaks and troughs since 1948, as the committee
// publishes them; the months after a peak up to and including its trough
// are the recession. Known from January 1948 through June 2025.
struct Cycle {
  year_month peak;
  year_month trough;
};
const Cycle kCycles[] = {
    {1948y / November, 1949y / October},  {1953y / July, 1954y / May},
    {1957y / August, 1958y / April},      {1960y / April, 1961y / February},
    {1969y / December, 1970y / November}, {1973y / November, 1975y / March},
    {1980y / January, 1980y / July},      {1981y / July, 1982y / November},
    {1990y / July, 1991y / March},        {2001y / March, 2001y / November},
    {2007y / December, 2009y / June},     {2020y / February, 2020y / April},
};
constexpr year_month kKnownFrom = 1948y / January;
constexpr year_month kKnownThrough = 2025y / June;

bool InRecession(year_month month) {
  for (const Cycle& cycle : kCycles) {
    if (month > cycle.peak && month <= cycle.trough) return true;
  }
  return false;
}

year_month MonthOfDay(sys_days day) {
  const year_month_day date{day};
  return date.year() / date.month();
}

// 1 when a day of recession comes in the 365 days after `friday`, 0 when
// none does and every one of those days is known, nothing otherwise.
std::optional<int> Outcome(sys_days friday) {
  bool known = true;
  for (int ahead = 1; ahead <= 365; ++ahead) {
    const year_month month = MonthOfDay(friday + days{ahead});
    if (month < kKnownFrom || month > kKnownThrough) {
      known = false;
    } else if (InRecession(month)) {
      return 1;
    }
  }
  return known ? std::optional<int>(0) : std::nullopt;
}

sys_days DayOf(const std::string& iso) {
  int y = 0;
  unsigned m = 0;
  unsigned d = 0;
  EXPECT_EQ(std::sscanf(iso.c_str(), "%d-%u-%u", &y, &m, &d), 3) << iso;
  return sys_days{year{y} / month{m} / day{d}};
}

std::string IsoOf(sys_days day) {
  const year_month_day date{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

struct Week {
  sys_days friday;
  std::string date;
  int figure[2];  // model A's and model B's, in hundredths as printed
  std::string outcome;
};

std::vector<Week> ReadTable(const std::string& csv) {
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "date,bill,bond,funds,model_a,model_b,recession_ahead");
  std::vector<Week> weeks;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    if (line.back() == ',') fields.emplace_back();
    EXPECT_EQ(fields.size(), 7u) << line;
    if (fields.size() != 7u) continue;
    Week week{DayOf(fields[0]), fields[0], {}, fields[6]};
    for (int model = 0; model < 2; ++model) {
      std::string digits = fields[4 + static_cast<std::size_t>(model)];
      const std::size_t point = digits.find('.');
      EXPECT_EQ(point, digits.size() - 3) << line;
      digits.erase(point, 1);
      week.figure[model] = std::stoi(digits);
    }
    weeks.push_back(week);
  }
  return weeks;
}

// `numerator / denominator` rounded half up to `decimals` decimals.
std::string Rounded(long long numerator, long long denominator, int decimals) {
  if (denominator == 0) return "n/a";
  long long scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const long long scaled = numerator * scale;
  long long whole = scaled / denominator;
  if (2 * (scaled % denominator) >= denominator) ++whole;
  std::string text = std::to_string(whole / scale);
  if (decimals > 0) {
    std::string fraction = std::to_string(whole % scale);
    text += "." + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
  }
  return text;
}

std::string Thousands(long long count) {
  std::string text = std::to_string(count);
  for (int at = static_cast<int>(text.size()) - 3; at > 0; at -= 3) {
    text.insert(static_cast<std::size_t>(at), ",");
  }
  return text;
}

// The scorecard the definitions give for the table's weeks.
std::string ExpectedScorecard(const std::vector<Week>& weeks, int threshold) {
  std::string card;
  for (int model = 0; model < 2; ++model) {
    std::vector<int> before;  // figures of the weeks a recession followed
    std::vector<int> without;
    long long squares = 0;
    long long hits = 0;
    long long alarms = 0;
    for (const Week& week : weeks) {
      if (week.outcome.empty()) continue;
      const int y = week.outcome == "1" ? 1 : 0;
      const long long error = week.figure[model] - 10000LL * y;
      squares += error * error;
      (y == 1 ? before : without).push_back(week.figure[model]);
      if (week.figure[model] > threshold * 100) ++(y == 1 ? hits : alarms);
    }
    const long long known = static_cast<long long>(before.size() + without.size());
    long long halves = 0;
    for (const int b : before) {
      for (const int w : without) halves += b > w ? 2 : b == w ? 1 : 0;
    }
    const std::string above = "above " + std::to_string(threshold) + " %";
    card += std::string(model == 0 ? "" : "\n") + "Model " + (model == 0 ? "A" : "B") + ", " +
            above + " (weeks " + weeks.front().date + " to " + weeks.back().date + ", " +
            Thousands(known) + " with a known outcome):\n";
    auto percent = [](long long part, long long whole) {
      const std::string text = Rounded(part * 100, whole, 1);
      return whole == 0 ? text : text + " %";
    };
    card += "  Brier score " + Rounded(squares, known * 100'000'000LL, 4) + ", ROC AUC " +
            Rounded(halves, 2LL * static_cast<long long>(before.size() * without.size()), 3) +
            ", hit rate " + percent(hits, static_cast<long long>(before.size())) +
            ", false alarms " + percent(alarms, static_cast<long long>(without.size())) + "\n";

    for (const Cycle& cycle : kCycles) {
      const sys_days peak{cycle.peak / 1};
      std::vector<sys_days> fridays;
      for (sys_days day = peak - days{728}; day < peak; day += days{1}) {
        if (weekday{day} == Friday) fridays.push_back(day);
      }
      EXPECT_EQ(fridays.size(), 104u);
      if (fridays.front() < weeks.front().friday || fridays.back() > weeks.back().friday) continue;
      std::optional<sys_days> first;
      int highest = 0;
      for (const Week& week : weeks) {
        if (week.friday < fridays.front() || week.friday > fridays.back()) continue;
        highest = std::max(highest, week.figure[model]);
        if (!first && week.figure[model] > threshold * 100) first = week.friday;
      }
      char month[16];
      std::snprintf(month, sizeof month, "%04d-%02u", static_cast<int>(cycle.peak.year()),
                    static_cast<unsigned>(cycle.peak.month()));
      card += std::string("  ") + month + " peak: ";
      if (first) {
        const long long lead = (peak - *first).count() / 7;
        card += above + " from " + IsoOf(*first) + ", " + std::to_string(lead) +
                (lead == 1 ? " week" : " weeks") + " ahead; ";
      } else {
        card += "missed; ";
      }
      card += "highest " + Rounded(highest, 100, 2) + " %\n";
    }
  }
  return card;
}

// The committee's months as the monthly 0/1 series is downloaded.
std::string RecessionSeries() {
  std::string csv = "observation_date,USREC\n";
  for (year_month month = kKnownFrom; month <= kKnownThrough; month += months{1}) {
    csv += IsoOf(sys_days{month / 1}) + "," + (InRecession(month) ? "1" : "0") + "\n";
  }
  return csv;
}

struct DataSet {
  const char* name;
  const char* bill;
  const char* bond;
  const char* funds;
};

class ScoreRecomputed : public ::testing::TestWithParam<DataSet> {};

TEST_P(ScoreRecomputed, FromTheTableAndTheChronology) {
  const DataSet set = GetParam();
  const ScratchDirectory scratch;
  const std::vector<std::string> files = {kRates + "/" + set.bill, kRates + "/" + set.bond,
                                          kRates + "/" + set.funds};
  auto run = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), files.begin(), files.end());
    const testing::CommandResult result = RunHistory(scratch, arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  };
  const std::vector<Week> weeks = ReadTable(run({"--outcome"}));
  ASSERT_GT(weeks.size(), 400u);
  for (const Week& week : weeks) {
    const std::optional<int> outcome = Outcome(week.friday);
    EXPECT_EQ(week.outcome, outcome ? std::to_string(*outcome) : "") << week.date;
  }
  const std::string score = run({"--score"});
  EXPECT_EQ(score, ExpectedScorecard(weeks, 50));
  EXPECT_EQ(run({"--score", "--threshold", "30"}), ExpectedScorecard(weeks, 30));
  // The committee's months from a file give the same as the built-in table.
  const std::string usrec = scratch.Write("USREC.csv", RecessionSeries());
  EXPECT_EQ(run({"--score", "--recessions", usrec}), score);
}

INSTANTIATE_TEST_SUITE_P(
    RealDownloads, ScoreRecomputed,
    ::testing::Values(DataSet{"Daily", "DTB3.csv", "DGS10.csv", "DFF.csv"},
                      DataSet{"Monthly", "TB3MS.csv", "GS10.csv", "FEDFUNDS.csv"}),
    [](const ::testing::TestParamInfo<DataSet>& row) { return std::string(row.param.name); });

// The monthly downloads are dated on each month's first day: the table
// counts each month at its end, so that the week to Friday 1985-04-26 holds
// January, February and March, and April comes in with the week of its last
// day, when January leaves.
TEST(RealDownloads, CountMonthlyAveragesOnlyOnceTheirMonthIsOver) {
  const ScratchDirectory scratch;
  const testing::CommandResult result =
      RunHistory(scratch, {"--to", "1985-05-03", kRates + "/TB3MS.csv", kRates + "/GS10.csv",
                           kRates + "/FEDFUNDS.csv"});
  EXPECT_EQ(result.status, 0) << result.err;
  std::istringstream lines(result.out);
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  EXPECT_TRUE(line.starts_with("1985-04-26,8.1833,")) << result.out;  // (7.76 + 8.27 + 8.52) / 3
  std::getline(lines, line);
  EXPECT_TRUE(line.starts_with("1985-05-03,8.2467,")) << result.out;  // (8.27 + 8.52 + 7.95) / 3
  EXPECT_FALSE(std::getline(lines, line)) << result.out;
}

}  // namespace
}  // namespace morvel::history
