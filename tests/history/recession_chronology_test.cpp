// The recession chronology: months as numbers, the recession months of a
// business cycle (after the peak, up to and including the trough), the peaks
// a chronology shows, and the built-in table.

#include "history/recession_chronology.h"

#include <gtest/gtest.h>

#include <vector>

#include "history/business_cycles.h"
#include "series_fixture.h"

namespace morvel::history {
namespace {

using testing::Date;

TEST(Months, RunOnAcrossYearsWithTheirFirstAndLastDays) {
  struct Case {
    int year;
    int month;
    const char* first;
    const char* last;
  };
  for (const Case& c :
       {Case{2024, 2, "2024-02-01", "2024-02-29"}, Case{2023, 2, "2023-02-01", "2023-02-28"},
        Case{1969, 12, "1969-12-01", "1969-12-31"}, Case{0, 1, "0000-01-01", "0000-01-31"}}) {
    const Month month = MonthNumber(c.year, c.month);
    EXPECT_EQ(FirstDayOf(month), Date(c.first)) << c.first;
    EXPECT_EQ(LastDayOf(month), Date(c.last)) << c.last;
    EXPECT_EQ(MonthOf(Date(c.first)), month) << c.first;
    EXPECT_EQ(MonthOf(Date(c.last)), month) << c.last;
    EXPECT_EQ(MonthText(month), std::string(c.first).substr(0, 7));
  }
  EXPECT_EQ(MonthNumber(1970, 1), MonthNumber(1969, 12) + 1);
}

TEST(ChronologyOfCycles, MakesTheMonthsAfterEachPeakToItsTroughRecessions) {
  const BusinessCycle cycles[] = {{MonthNumber(2001, 3), MonthNumber(2001, 5)},
                                  {MonthNumber(2002, 1), MonthNumber(2002, 2)}};
  const Chronology chronology =
      ChronologyOfCycles(cycles, MonthNumber(2000, 1), MonthNumber(2002, 12));
  std::vector<std::string> recessions;
  for (Month month = MonthNumber(1999, 1); month <= MonthNumber(2003, 12); ++month) {
    if (chronology.InRecession(month)) recessions.push_back(MonthText(month));
  }
  EXPECT_EQ(recessions, (std::vector<std::string>{"2001-04", "2001-05", "2002-02"}));
  EXPECT_TRUE(chronology.Knows(MonthNumber(2000, 1)));
  EXPECT_TRUE(chronology.Knows(MonthNumber(2002, 12)));
  EXPECT_FALSE(chronology.Knows(MonthNumber(1999, 12)));
  EXPECT_FALSE(chronology.Knows(MonthNumber(2003, 1)));
  EXPECT_EQ(Peaks(chronology), (std::vector<Month>{MonthNumber(2001, 3), MonthNumber(2002, 1)}));
}

// A recession already under way in the first month known has no peak the
// chronology can show; one that starts in the month after the last known
// does not show either.
TEST(Peaks, AreOnlyThoseTheChronologyKnows) {
  const Chronology chronology(MonthNumber(2000, 1), {true, true, false, false, true, false});
  EXPECT_EQ(Peaks(chronology), (std::vector<Month>{MonthNumber(2000, 4)}));
}

TEST(BuiltInChronology, IsTheCommitteesPeaksAndTroughsSince1948) {
  const Chronology chronology = BuiltInChronology();
  EXPECT_EQ(chronology.first(), MonthNumber(1948, 1));
  EXPECT_EQ(chronology.last(), kBusinessCyclesKnownThrough);
  std::vector<std::string> peaks;
  for (const Month peak : Peaks(chronology)) peaks.push_back(MonthText(peak));
  EXPECT_EQ(peaks, (std::vector<std::string>{"1948-11", "1953-07", "1957-08", "1960-04", "1969-12",
                                             "1973-11", "1980-01", "1981-07", "1990-07", "2001-03",
                                             "2007-12", "2020-02"}));
  // The shortest recession, March and April 2020, and the longest since,
  // January 2008 to June 2009.
  EXPECT_FALSE(chronology.InRecession(MonthNumber(2020, 2)));
  EXPECT_TRUE(chronology.InRecession(MonthNumber(2020, 3)));
  EXPECT_TRUE(chronology.InRecession(MonthNumber(2020, 4)));
  EXPECT_FALSE(chronology.InRecession(MonthNumber(2020, 5)));
  int months = 0;
  for (Month month = MonthNumber(2007, 1); month <= MonthNumber(2010, 12); ++month) {
    months += chronology.InRecession(month) ? 1 : 0;
  }
  EXPECT_EQ(months, 18);
}

}  // namespace
}  // namespace morvel::history
