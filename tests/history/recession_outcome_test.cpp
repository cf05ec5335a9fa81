// Each week's outcome on a chronology that ends early: 1 as soon as a
// recession month falls in the year after the day, 0 only when every
// month of that year is known, and nothing otherwise.

#include "history/recession_outcome.h"

#include <gtest/gtest.h>

#include "series_fixture.h"

namespace morvel::history {
namespace {

using testing::Date;

// Known from January 2000 to June 2002; a recession in April and May 2001,
// and one in June 2002, the last month known.
Chronology EndingEarly() {
  const BusinessCycle cycles[] = {{MonthNumber(2001, 3), MonthNumber(2001, 5)},
                                  {MonthNumber(2002, 5), MonthNumber(2002, 6)}};
  return ChronologyOfCycles(cycles, MonthNumber(2000, 1), MonthNumber(2002, 6));
}

TEST(RecessionAhead, LooksAtTheYearAfterEachFriday) {
  const Chronology chronology = EndingEarly();
  struct Case {
    const char* day;
    std::optional<bool> ahead;
  };
  const Case cases[] = {
      // The year after starts on 2000-01-01, the first day known, and holds
      // no recession; a day earlier it holds 1999-12-31, not known.
      {"1999-12-31", false},
      {"1999-12-30", std::nullopt},
      // + 365 is 2001-03-31: the year ends just before April 2001.
      {"2000-03-31", false},
      // + 365 is 2001-04-01, the first day of the recession.
      {"2000-04-01", true},
      // Inside the recession: May 2001 is still to come.
      {"2001-04-27", true},
      // The recession's last day: the year that follows is June 2001 to
      // May 2002, just before the June 2002 recession.
      {"2001-05-31", false},
      // + 365 in June 2002, the last month known, a recession.
      {"2001-06-15", true},
      // A recession known in the year is enough, though the year runs past
      // the last month known.
      {"2002-06-28", true},
      {"2002-06-30", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(RecessionAhead(chronology, Date(c.day)), c.ahead) << c.day;
}

TEST(RecessionAhead, IsUnknownOnceTheYearPassesTheLastMonthKnown) {
  // No recession at all, known through June 2002: the last Friday whose
  // year ends by 2002-06-30 is the last with an outcome.
  const Chronology calm(MonthNumber(2000, 1), std::vector<bool>(30, false));
  EXPECT_EQ(RecessionAhead(calm, Date("2001-06-29")), false);  // + 365 = 2002-06-29
  EXPECT_EQ(RecessionAhead(calm, Date("2001-06-30")), false);  // + 365 = 2002-06-30
  EXPECT_EQ(RecessionAhead(calm, Date("2001-07-01")), std::nullopt);
}

}  // namespace
}  // namespace morvel::history
