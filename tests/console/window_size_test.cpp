// The size the screen is laid out at when the terminal does not tell its
// own: each of rows and columns from the first source that gives it.

#include "console/terminal/window_size.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel::console {
namespace {

struct SizeCase {
  const char* what;
  SizeSources sources;
  int rows, columns;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.what; }

class ChosenSize : public testing::TestWithParam<SizeCase> {};

TEST_P(ChosenSize, TakesEachDimensionFromTheFirstSourceThatGivesIt) {
  const ScreenSize size = ChooseSize(GetParam().sources);
  EXPECT_EQ(size.rows, GetParam().rows);
  EXPECT_EQ(size.columns, GetParam().columns);
}

INSTANTIATE_TEST_SUITE_P(
    Order, ChosenSize,
    testing::Values(
        SizeCase{"the terminal's own", {{30, 100}, "50", "200", 34, 132}, 30, 100},
        SizeCase{"LINES and COLUMNS before the entry", {{0, 0}, "50", "200", 34, 132}, 50, 200},
        SizeCase{"the entry's lines# and cols#", {{0, 0}, "", "", 34, 132}, 34, 132},
        SizeCase{"a VT100's screen last", {{0, 0}, "", "", 0, 0}, 24, 80},
        SizeCase{"an entry with cols# alone", {{0, 0}, "", "", 0, 80}, 24, 80},
        // One dimension told, the other not: each goes its own way.
        SizeCase{"rows told, columns from COLUMNS", {{40, 0}, "50", "200", 34, 132}, 40, 200},
        SizeCase{"columns told, rows from the entry", {{0, 90}, "", "", 34, 132}, 34, 90},
        SizeCase{"LINES alone", {{0, 0}, "50", "", 34, 132}, 50, 132}));

// A variable that is no positive whole number counts as unset.
INSTANTIATE_TEST_SUITE_P(
    BadVariables, ChosenSize,
    testing::Values(SizeCase{"zero", {{0, 0}, "0", "0", 34, 132}, 34, 132},
                    SizeCase{"negative", {{0, 0}, "-5", "-80", 34, 132}, 34, 132},
                    SizeCase{"not a number", {{0, 0}, "many", "80x", 34, 132}, 34, 132},
                    SizeCase{"blanks", {{0, 0}, " 50", "200 ", 0, 0}, 24, 80},
                    SizeCase{
                        "beyond any terminal", {{0, 0}, "70000", "99999999999", 0, 0}, 24, 80}));

}  // namespace
}  // namespace morvel::console
