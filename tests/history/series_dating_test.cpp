// The steps between reading a series and averaging it: a monthly series
// dated on its months' first days counted at their last days, so that no
// week takes a month's average before the month is over, every other series
// as it is read; and the weeks' closes in place of their totals.

#include "history/series_dating.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/model_table.h"
#include "history/weekly_averages.h"
#include "series_fixture.h"

namespace morvel::history {
namespace {

using testing::ConstantCsv;
using testing::DailyCsv;
using testing::Date;

RateSeries Series(const std::string& csv) {
  SeriesReader reader("series.csv");
  reader.Feed(csv);
  return reader.Finish();
}

// A monthly series dated on the 1st: 5 from October 2023 to January 2024,
// 6 from February 2024 to June 2024.
std::string MonthlyCsv() {
  std::string csv = "observation_date,TB3MS\n";
  for (const char* month : {"2023-10", "2023-11", "2023-12", "2024-01"}) {
    csv += std::string(month) + "-01,5\n";
  }
  for (const char* month : {"2024-02", "2024-03", "2024-04", "2024-05", "2024-06"}) {
    csv += std::string(month) + "-01,6\n";
  }
  return csv;
}

TEST(CountedWhenKnown, DatesEachMonthOfAMonthlySeriesOnItsLastDay) {
  const RateSeries series = CountedWhenKnown(Series(MonthlyCsv()));
  EXPECT_EQ(series.first, Date("2023-10-31"));
  EXPECT_EQ(series.last, Date("2024-06-30"));
  std::vector<Day> fridays;
  for (const WeekTotal& week : series.weeks) fridays.push_back(FridayOf(week.week));
  // The weeks of 2023-10-31, 11-30, 12-31, 2024-01-31, 02-29, 03-31, 04-30,
  // 05-31 (itself a Friday) and 06-30.
  EXPECT_EQ(fridays,
            (std::vector<Day>{Date("2023-11-03"), Date("2023-12-01"), Date("2024-01-05"),
                              Date("2024-02-02"), Date("2024-03-01"), Date("2024-04-05"),
                              Date("2024-05-03"), Date("2024-05-31"), Date("2024-07-05")}));
}

TEST(CountedWhenKnown, LeavesEveryOtherSeriesAsItIs) {
  std::string weekly = "DATE,V\n";
  for (Day friday = Date("2024-01-05"); friday <= Date("2024-06-28"); friday += 7) {
    weekly += IsoDate(friday) + ",4.95\n";
  }
  std::string monthEnds = "DATE,V\n2024-01-31,5\n2024-02-29,5\n2024-03-31,5\n";
  // A monthly series but for one line dated on the 2nd.
  std::string mixed = "DATE,V\n2024-01-01,5\n2024-02-02,5\n2024-03-01,5\n";
  for (const std::string& csv :
       {ConstantCsv(Date("2024-01-01"), Date("2024-06-28"), "5"), weekly, monthEnds, mixed}) {
    const RateSeries read = Series(csv);
    const RateSeries counted = CountedWhenKnown(read);
    EXPECT_EQ(counted.first, read.first) << csv;
    EXPECT_EQ(counted.last, read.last) << csv;
    ASSERT_EQ(counted.weeks.size(), read.weeks.size());
    for (std::size_t i = 0; i < read.weeks.size(); ++i) {
      EXPECT_EQ(counted.weeks[i].week, read.weeks[i].week) << csv;
    }
  }
}

// The bill rate monthly, the others daily: a week in February 2024 still
// averages October to January, and the February average reaches only the
// week of February 29.
TEST(CountedWhenKnown, KeepsAMonthOutOfTheWeeksBeforeItsEnd) {
  const Day first = Date("2023-10-02");
  const Day last = Date("2024-06-28");
  const std::array<RateSeries, kRates> series{CountedWhenKnown(Series(MonthlyCsv())),
                                              Series(ConstantCsv(first, last, "4.95")),
                                              Series(ConstantCsv(first, last, "5"))};
  std::vector<std::string> bill;
  for (const WeekAverages& week : WeeklyAverages(series)) {
    if (week.friday >= Date("2024-02-09") && week.friday <= Date("2024-03-08")) {
      bill.push_back(IsoDate(week.friday) + " " + AverageText(week.averages[kBill]));
    }
  }
  EXPECT_EQ(bill,
            (std::vector<std::string>{"2024-02-09 5.0000", "2024-02-16 5.0000", "2024-02-23 5.0000",
                                      "2024-03-01 5.3333", "2024-03-08 5.3333"}));
}

// Monday to Friday 1, 2, 3, 4, 5 every week, but for one week without its
// Friday and one with no observation at all.
TEST(WeeklyCloses, AveragesEachWeeksLastObservationOnce) {
  const Day first = Date("2024-01-01");
  const Day last = Date("2024-06-28");
  const Day noFriday = Date("2024-05-31");
  const Day emptyFriday = Date("2024-06-07");
  const std::string csv = DailyCsv(first, last, [&](Day day) -> std::optional<std::string> {
    const Day friday = day + (5 - testing::Weekday(day));
    if (day == noFriday || friday == emptyFriday) return ".";
    return std::to_string(testing::Weekday(day));
  });
  const RateSeries read = Series(csv);
  const RateSeries closes = WeeklyCloses(read);
  const std::array<RateSeries, kRates> everyDay{read, read, read};
  const std::array<RateSeries, kRates> weekly{closes, closes, closes};
  const std::vector<WeekAverages> days = WeeklyAverages(everyDay);
  const std::vector<WeekAverages> weeks = WeeklyAverages(weekly);
  ASSERT_EQ(days.size(), weeks.size());
  EXPECT_EQ(AverageText(days.front().averages[kBill]), "3.0000");
  EXPECT_EQ(AverageText(weeks.front().averages[kBill]), "5.0000");
  // The last 13 weeks: eleven closes of 5, one of 4 (Thursday's), one
  // without any.
  EXPECT_EQ(AverageText(weeks.back().averages[kBill]), "4.9167");
}

}  // namespace
}  // namespace morvel::history
