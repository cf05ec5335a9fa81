// The scorecard's figures on a handful of weeks worked out by hand: the
// Brier score, the ROC area with a tie, and hits and false alarms at a
// threshold that a figure equals, over the weeks whose outcome is known.

#include "history/score_figures.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvel::history {
namespace {

::testing::AssertionResult Is(Ratio ratio, std::int64_t numerator, std::int64_t denominator) {
  if (ratio.denominator != 0 && ratio.numerator * denominator == numerator * ratio.denominator) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << ratio.numerator << "/" << ratio.denominator << " is not "
                                       << numerator << "/" << denominator;
}

const std::vector<ScoredWeek> kWeeks = {
    {1, 8000, true},   {8, 6000, true},   {15, 5000, false},
    {22, 6000, false}, {29, 1000, false}, {36, 9999, std::nullopt},  // not known: counts nowhere
};

TEST(ScoreWeeks, TakesTheWeeksWithAKnownOutcome) {
  const ModelScore score = ScoreWeeks(kWeeks, Threshold{});
  EXPECT_EQ(score.weeksKnown, 5u);
  // (0.2^2 + 0.4^2 + 0.5^2 + 0.6^2 + 0.1^2) / 5 = 0.82 / 5
  EXPECT_TRUE(Is(score.brier, 82, 500));
  // 80 beats all three; 60 beats 50 and 10 and ties 60: 5.5 of 6 pairs.
  EXPECT_TRUE(Is(score.rocAuc, 11, 12));
  // 50.00 is not above 50.
  EXPECT_TRUE(Is(score.hitRate, 2, 2));
  EXPECT_TRUE(Is(score.falseAlarms, 1, 3));
}

TEST(ScoreWeeks, CountsAboveTheThresholdGiven) {
  const ModelScore score = ScoreWeeks(kWeeks, Threshold{60'000'000'000});
  EXPECT_TRUE(Is(score.hitRate, 1, 2));
  EXPECT_TRUE(Is(score.falseAlarms, 0, 3));
  const ModelScore low = ScoreWeeks(kWeeks, Threshold{49'999'999'999});
  EXPECT_TRUE(Is(low.falseAlarms, 2, 3));
}

TEST(ScoreWeeks, HasNoFigureWithoutTheWeeksItIsTakenOver) {
  const std::vector<ScoredWeek> calm = {{1, 3000, false}, {8, 7000, false}};
  const ModelScore score = ScoreWeeks(calm, Threshold{});
  EXPECT_EQ(score.rocAuc.denominator, 0);
  EXPECT_EQ(score.hitRate.denominator, 0);
  EXPECT_TRUE(Is(score.falseAlarms, 1, 2));
  const ModelScore none = ScoreWeeks(std::vector<ScoredWeek>{{1, 3000, std::nullopt}}, Threshold{});
  EXPECT_EQ(none.weeksKnown, 0u);
  EXPECT_EQ(none.brier.denominator, 0);
}

}  // namespace
}  // namespace morvel::history
