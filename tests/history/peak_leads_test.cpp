// How early a model warned: a step series that crosses the threshold at a
// known week, and the peaks whose two years before them the weeks cover.

#include "history/peak_leads.h"

#include <gtest/gtest.h>

#include <vector>

#include "series_fixture.h"

namespace morvel::history {
namespace {

using testing::Date;

// 300 weeks from Friday 2015-01-02 to 2020-09-25: 20.00 % until the week of
// 2018-06-01, 60.00 % from 2018-06-08 on, and one week of 70.00 % on
// 2019-01-04.
std::vector<ScoredWeek> StepWeeks() {
  std::vector<ScoredWeek> weeks;
  for (Day friday = Date("2015-01-02"); friday <= Date("2020-09-25"); friday += 7) {
    int figure = friday < Date("2018-06-08") ? 2000 : 6000;
    if (friday == Date("2019-01-04")) figure = 7000;
    weeks.push_back({friday, figure, std::nullopt});
  }
  return weeks;
}

const Month kPeak = MonthNumber(2020, 2);

TEST(PeakLeads, FindsTheWeekTheStepCrossedTheThreshold) {
  const std::vector<PeakLead> leads = PeakLeads(StepWeeks(), std::vector{kPeak}, Threshold{});
  ASSERT_EQ(leads.size(), 1u);
  EXPECT_EQ(leads[0].peak, kPeak);
  EXPECT_EQ(leads[0].firstAbove, Date("2018-06-08"));
  // 603 days before 2020-02-01.
  EXPECT_EQ(leads[0].weeksAhead, 86);
  EXPECT_EQ(leads[0].highest, 7000);
}

TEST(PeakLeads, TakesTheThresholdStrictlyAndSaysWhenItWasMissed) {
  const std::vector<PeakLead> spike =
      PeakLeads(StepWeeks(), std::vector{kPeak}, Threshold{65'000'000'000});
  ASSERT_EQ(spike.size(), 1u);
  EXPECT_EQ(spike[0].firstAbove, Date("2019-01-04"));
  EXPECT_EQ(spike[0].weeksAhead, 56);
  const std::vector<PeakLead> missed =
      PeakLeads(StepWeeks(), std::vector{kPeak}, Threshold{70'000'000'000});
  ASSERT_EQ(missed.size(), 1u);
  EXPECT_FALSE(missed[0].firstAbove);
  EXPECT_EQ(missed[0].highest, 7000);
}

// The 104 Fridays before February 2020 run from 2018-02-09 to 2020-01-31.
TEST(PeakLeads, TakesOnlyPeaksWhoseTwoYearsBeforeLieWithinTheWeeks) {
  const std::vector<ScoredWeek> weeks = StepWeeks();
  auto from = [&](const char* friday) {
    std::vector<ScoredWeek> later;
    for (const ScoredWeek& week : weeks) {
      if (week.friday >= Date(friday)) later.push_back(week);
    }
    return later;
  };
  EXPECT_EQ(PeakLeads(from("2018-02-09"), std::vector{kPeak}, Threshold{}).size(), 1u);
  EXPECT_EQ(PeakLeads(from("2018-02-16"), std::vector{kPeak}, Threshold{}).size(), 0u);
  std::vector<ScoredWeek> toJanuary = weeks;
  std::erase_if(toJanuary, [](const ScoredWeek& week) { return week.friday > Date("2020-01-31"); });
  EXPECT_EQ(PeakLeads(toJanuary, std::vector{kPeak}, Threshold{}).size(), 1u);
  toJanuary.pop_back();
  EXPECT_EQ(PeakLeads(toJanuary, std::vector{kPeak}, Threshold{}).size(), 0u);
  // Peaks before and after the weeks.
  EXPECT_TRUE(PeakLeads(weeks, std::vector{MonthNumber(2016, 3), MonthNumber(2021, 6)}, Threshold{})
                  .empty());
}

}  // namespace
}  // namespace morvel::history
