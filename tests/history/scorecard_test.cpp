// The scorecard as people read it: the form of a block, figures rounded to
// their decimals, counts grouped by thousands, and "n/a" for a figure with
// no weeks to be taken over.

#include "history/scorecard.h"

#include <gtest/gtest.h>

#include <vector>

#include "series_fixture.h"

namespace morvel::history {
namespace {

using testing::Date;

TEST(AppendScoreBlock, WritesAModelsBlock) {
  ModelScore score;
  score.weeksKnown = 2905;
  score.brier = {15'225, 100'000};  // 0.15225 rounds up
  // 0.8115 is a tie at the third decimal, so the block has to print 0.812; cutting the digits off
  // would give 0.811.
  score.rocAuc = {8115, 10'000};
  score.hitRate = {612, 1000};
  score.falseAlarms = {1, 8};  // 12.5 %
  // The last number of each peak is in hundredths of a percent: 9712 prints as 97.12 %. A count of
  // 1 must read "week" without the plural, and a peak without a date reads "missed", its 0 weeks
  // left unprinted.
  const std::vector<PeakLead> leads = {
      {MonthNumber(1969, 12), Date("1968-05-24"), 79, 9712},
      {MonthNumber(2001, 3), Date("2001-02-23"), 1, 5001},
      {MonthNumber(2007, 12), std::nullopt, 0, 4585},
  };
  std::string out;
  AppendScoreBlock(out, "A", Threshold{}, Date("1962-03-30"), Date("2017-11-10"), score, leads);
  EXPECT_EQ(out,
            "Model A, above 50 % (weeks 1962-03-30 to 2017-11-10, 2,905 with a known outcome):\n"
            "  Brier score 0.1523, ROC AUC 0.812, hit rate 61.2 %, false alarms 12.5 %\n"
            "  1969-12 peak: above 50 % from 1968-05-24, 79 weeks ahead; highest 97.12 %\n"
            "  2001-03 peak: above 50 % from 2001-02-23, 1 week ahead; highest 50.01 %\n"
            "  2007-12 peak: missed; highest 45.85 %\n");
}

TEST(AppendScoreBlock, SaysNotApplicableWhereNoWeeksCount) {
  // The four ratios keep their default values, which have to print as n/a. With no peaks passed,
  // the block ends after the line of figures.
  ModelScore score;
  score.weeksKnown = 0;
  std::string out;
  AppendScoreBlock(out, "B", Threshold{52'500'000'000}, Date("2024-03-29"), Date("2024-06-28"),
                   score, {});
  EXPECT_EQ(out,
            "Model B, above 52.5 % (weeks 2024-03-29 to 2024-06-28, 0 with a known outcome):\n"
            "  Brier score n/a, ROC AUC n/a, hit rate n/a, false alarms n/a\n");
}

// A threshold counts billionths of a percent, so 52'500'000'000 is 52.5 and 1 needs all nine
// decimals. Zeros are dropped only after the decimal point: 100 keeps its own.
TEST(ThresholdText, IsTheShortestDecimal) {
  EXPECT_EQ(ThresholdText(Threshold{}), "50");
  EXPECT_EQ(ThresholdText(Threshold{0}), "0");
  EXPECT_EQ(ThresholdText(Threshold{100'000'000'000}), "100");
  EXPECT_EQ(ThresholdText(Threshold{52'500'000'000}), "52.5");
  EXPECT_EQ(ThresholdText(Threshold{1}), "0.000000001");
}

// Seven digits need two separators, one more than the 2,905 of the first block.
TEST(Decimals, GroupLargeCounts) {
  ModelScore score;
  score.weeksKnown = 1'234'567;
  std::string out;
  AppendScoreBlock(out, "A", Threshold{}, Date("2024-03-29"), Date("2024-06-28"), score, {});
  EXPECT_NE(out.find(", 1,234,567 with a known outcome"), std::string::npos) << out;
}

}  // namespace
}  // namespace morvel::history
