// The weekly table from three series: which weeks it has, the 13-week
// averages with their rounding, and the two figures the calculator gives for
// them.

#include "history/weekly_averages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "history/input_error.h"
#include "history/model_table.h"
#include "series_fixture.h"

namespace morvel::history {
namespace {

using testing::ConstantCsv;
using testing::DailyCsv;
using testing::Date;

RateSeries Series(const std::string& file, const std::string& csv) {
  SeriesReader reader(file);
  reader.Feed(csv);
  return reader.Finish();
}

std::vector<ModelRow> Table(const std::string& bill, const std::string& bond,
                            const std::string& funds) {
  const std::array<RateSeries, kRates> series{Series("bill.csv", bill), Series("bond.csv", bond),
                                              Series("funds.csv", funds)};
  std::vector<ModelRow> rows;
  for (const WeekAverages& week : WeeklyAverages(series)) rows.push_back(EvaluateModels(week));
  return rows;
}

std::string Figures(const ModelRow& row) {
  return ProbabilityText(row.modelA) + " " + ProbabilityText(row.modelB);
}

// Monday 2024-01-01 to Friday 2024-06-28.
const Day kStart = Date("2024-01-01");
const Day kEnd = Date("2024-06-28");
// The Friday of the first week, and of the 13th.
const Day kFirstFriday = Date("2024-01-05");
const Day kThirteenthFriday = kFirstFriday + 12 * 7;

TEST(WeeklyAverages, ConstantRatesGiveTheCalculatorsFiguresOnceThirteenWeeksAreIn) {
  const std::vector<ModelRow> rows =
      Table(ConstantCsv(kStart, kEnd, "4.55"), ConstantCsv(kStart, kEnd, "4.95"),
            ConstantCsv(kStart, kEnd, "5"));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().week.friday, kThirteenthFriday);
  EXPECT_EQ(rows.back().week.friday, kEnd);
  EXPECT_EQ(rows.size(), static_cast<std::size_t>((kEnd - kThirteenthFriday) / 7 + 1));
  for (const ModelRow& row : rows) {
    EXPECT_EQ(AverageText(row.week.averages[kBill]), "4.5500");
    EXPECT_EQ(AverageText(row.week.averages[kBond]), "4.9500");
    EXPECT_EQ(AverageText(row.week.averages[kFunds]), "5.0000");
    EXPECT_EQ(Figures(row), "49.36 23.45") << IsoDate(row.week.friday);
  }
}

TEST(WeeklyAverages, AStepShowsInFullThirteenWeeksOnItsWeekIncluded) {
  const Day step = Date("2024-03-04");  // a Monday
  const Day stepFriday = step + 4;
  auto stepped = [&](std::string before, std::string after) {
    return DailyCsv(kStart, kEnd, [=](Day day) { return day < step ? before : after; });
  };
  const std::vector<ModelRow> rows =
      Table(stepped("4.55", "5"), stepped("4.95", "4.5"), stepped("5", "5.25"));
  for (const ModelRow& row : rows) {
    const Day friday = row.week.friday;
    if (friday < stepFriday) {
      EXPECT_EQ(Figures(row), "49.36 23.45") << IsoDate(friday);
    } else if (friday < stepFriday + 12 * 7) {
      EXPECT_NE(Figures(row), "74.22 51.89") << IsoDate(friday) << ": the old rates still count";
    } else {
      EXPECT_EQ(Figures(row), "74.22 51.89") << IsoDate(friday);
    }
  }
  EXPECT_GE(rows.back().week.friday, stepFriday + 12 * 7);
}

TEST(WeeklyAverages, DaysWithoutAnObservationAddNothing) {
  // Every Wednesday's line is there but empty or ".", and every Thursday has
  // no line: only the other days count.
  const std::string bill = DailyCsv(kStart, kEnd, [](Day day) -> std::optional<std::string> {
    if (testing::Weekday(day) == 3) return (day / 7) % 2 == 0 ? "." : "";
    if (testing::Weekday(day) == 4) return std::nullopt;
    return testing::Weekday(day) == 1 ? "4" : "5";  // Mondays 4, the rest 5
  });
  const std::vector<ModelRow> rows =
      Table(bill, ConstantCsv(kStart, kEnd, "4.95"), ConstantCsv(kStart, kEnd, "5"));
  ASSERT_FALSE(rows.empty());
  // Three observations a week: 4, 5, 5.
  for (const ModelRow& row : rows) EXPECT_EQ(AverageText(row.week.averages[kBill]), "4.6667");
}

TEST(WeeklyAverages, WeeksWithoutAnObservationAreLeftOutOfTheMean) {
  // The bill rate is 4 up to February, nothing for three weeks, then 6.
  const Day gapStart = Date("2024-03-02");  // a Saturday
  const Day gapEnd = gapStart + 3 * 7;
  const std::string bill = DailyCsv(kStart, kEnd, [&](Day day) -> std::optional<std::string> {
    if (day >= gapStart && day < gapEnd) return std::nullopt;
    return day < gapStart ? "4" : "6";
  });
  const std::vector<ModelRow> rows =
      Table(bill, ConstantCsv(kStart, kEnd, "4.95"), ConstantCsv(kStart, kEnd, "5"));
  // The week to Friday 2024-04-26: 13 weeks from Saturday 01-27, of which
  // five (25 days) before the gap, three empty and five (25 days) after.
  const Day friday = Date("2024-04-26");
  bool found = false;
  for (const ModelRow& row : rows) {
    if (row.week.friday != friday) continue;
    found = true;
    EXPECT_EQ(AverageText(row.week.averages[kBill]), "5.0000");
  }
  EXPECT_TRUE(found);
}

TEST(WeeklyAverages, WeeksWhoseThirteenWeeksHoldNothingOfASeriesAreLeftOut) {
  // The funds rate stops for 20 weeks: a week whose 13 weeks fall wholly in
  // that gap has no average and no row; the table goes on after it.
  const Day gapStart = Date("2024-02-03");  // a Saturday
  const Day gapEnd = gapStart + 20 * 7;
  const Day end = Date("2024-12-27");
  const std::string funds = DailyCsv(kStart, end, [&](Day day) -> std::optional<std::string> {
    if (day >= gapStart && day < gapEnd) return std::nullopt;
    return "5";
  });
  const std::vector<ModelRow> rows =
      Table(ConstantCsv(kStart, end, "4.55"), ConstantCsv(kStart, end, "4.95"), funds);
  std::vector<Day> fridays;
  for (const ModelRow& row : rows) fridays.push_back(row.week.friday);
  ASSERT_FALSE(fridays.empty());
  // The first Friday whose 13 weeks lie in the gap, and the last.
  const Day firstEmpty = gapStart + 12 * 7 + 6;
  const Day lastEmpty = gapEnd - 1;
  for (Day friday = kThirteenthFriday; friday <= end; friday += 7) {
    const bool empty = friday >= firstEmpty && friday <= lastEmpty;
    const bool listed = std::find(fridays.begin(), fridays.end(), friday) != fridays.end();
    EXPECT_EQ(listed, !empty) << IsoDate(friday);
  }
  for (const ModelRow& row : rows) EXPECT_EQ(Figures(row), "49.36 23.45");
}

TEST(WeeklyAverages, BeginsThirteenWeeksIntoTheSeriesThatStartsLast) {
  const Day late = Date("2024-02-14");  // a Wednesday; its week ends on 02-16
  const std::vector<ModelRow> rows =
      Table(ConstantCsv(kStart, kEnd, "4.55"), ConstantCsv(late, kEnd, "4.95"),
            ConstantCsv(kStart, kEnd, "5"));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().week.friday, Date("2024-02-16") + 12 * 7);
  for (const ModelRow& row : rows) EXPECT_EQ(Figures(row), "49.36 23.45");
}

TEST(WeeklyAverages, EndsWithTheWeekOfTheSeriesThatEndsFirst) {
  const Day early = Date("2024-05-22");  // a Wednesday
  const std::vector<ModelRow> rows =
      Table(ConstantCsv(kStart, kEnd, "4.55"), ConstantCsv(kStart, kEnd, "4.95"),
            ConstantCsv(kStart, early, "5"));
  EXPECT_EQ(rows.back().week.friday, Date("2024-05-24"));
}

TEST(WeeklyAverages, NeedsThirteenWeeksInCommon) {
  const Day end = kStart + 12 * 7 - 1;  // twelve weeks: the last a Friday, 03-22
  try {
    Table(ConstantCsv(kStart, kEnd, "4.55"), ConstantCsv(kStart, kEnd, "4.95"),
          ConstantCsv(kStart, end, "5"));
    ADD_FAILURE() << "made a table";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()),
              "fewer than 13 weeks in common: bill.csv from 2024-01-01 to 2024-06-28, "
              "bond.csv from 2024-01-01 to 2024-06-28, funds.csv from 2024-01-01 to 2024-03-22");
  }
}

TEST(WeeklyAverages, ReadsWeeklyAndMonthlySeriesToo) {
  // Weekly lines dated on Fridays, and monthly lines dated on the 1st.
  std::string weekly = "DATE,V\n";
  for (Day friday = kFirstFriday; friday <= kEnd; friday += 7)
    weekly += IsoDate(friday) + ",4.95\n";
  std::string monthly = "DATE,V\n";
  for (int month = 1; month <= 6; ++month) {
    monthly += "2024-0" + std::to_string(month) + "-01," + std::to_string(month) + "\n";
  }
  const std::vector<ModelRow> rows = Table(ConstantCsv(kStart, kEnd, "4.55"), weekly, monthly);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().week.friday, kThirteenthFriday);
  // The 13 weeks to Friday 2024-05-03 hold March, April and May: (3+4+5)/3.
  const auto may = std::find_if(rows.begin(), rows.end(), [](const ModelRow& row) {
    return row.week.friday == Date("2024-05-03");
  });
  ASSERT_NE(may, rows.end());
  EXPECT_EQ(AverageText(may->week.averages[kFunds]), "4.0000");
}

TEST(RoundedMean, RoundsToFourDecimalsHalfAwayFromZero) {
  struct Case {
    std::int64_t sum;  // billionths
    std::int64_t count;
    const char* text;
  };
  for (const Case& c : {Case{4'550'000'000, 1, "4.5500"}, Case{14'000'000'000, 3, "4.6667"},
                        Case{10'000'150'000, 2, "5.0001"},  // 5.000075: a tie, up
                        Case{10'000'140'000, 2, "5.0001"},  // 5.00007
                        Case{10'000'130'000, 2, "5.0001"},  // 5.000065
                        Case{10'000'090'000, 2, "5.0000"},  // 5.000045
                        Case{-500'000'000, 2, "-0.2500"}, Case{-150'000, 1, "-0.0002"},
                        Case{-40'000, 1, "0.0000"}, Case{1, 3, "0.0000"}}) {
    EXPECT_EQ(AverageText(RoundedMean(c.sum, c.count)), c.text) << c.sum << " / " << c.count;
  }
}

TEST(WeeksWithin, KeepsTheFridaysInTheRange) {
  std::vector<WeekAverages> weeks;
  for (Day friday = kFirstFriday; friday <= kEnd; friday += 7) weeks.push_back({friday, {}});
  const std::vector<WeekAverages> kept = WeeksWithin(weeks, Date("2024-02-02"), Date("2024-02-16"));
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept.front().friday, Date("2024-02-02"));
  EXPECT_EQ(kept.back().friday, Date("2024-02-16"));
  EXPECT_EQ(WeeksWithin(weeks, Date("2024-06-29"), std::nullopt).size(), 0u);
  EXPECT_EQ(WeeksWithin(weeks, std::nullopt, Date("2024-01-05")).size(), 1u);
}

}  // namespace
}  // namespace morvel::history
