// The chart's layout, looked at as a reader of the screen would: the percent
// scale from the labels, the glyphs where their values put them on that
// scale, the 50 % line, the dates in order, the latest figures, and the
// recession weeks shaded and marked on the time axis.

#include "history/chart_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "series_fixture.h"

namespace morvel::history {
namespace {

using testing::Date;

// A week a row from `first`, the figures given by `figures` for the week's
// number from 0.
std::vector<ModelRow> Weeks(Day first, int count, float a, float b) {
  // Rows are 7 days apart, so all of them fall on the weekday of `first`. The inner {} leaves the
  // rest of the week's figures value-initialised, since these tests read only the date and the two
  // models' figures.
  std::vector<ModelRow> rows;
  for (int i = 0; i < count; ++i) rows.push_back({{first + 7 * i, {}}, a, b});
  return rows;
}

// The rows of the labels "100%", " 50%" and "  0%": the scale as it reads.
struct Scale {
  // -1 stands for a label that was not found, as real rows count from 0.
  int top = -1;
  int half = -1;
  int bottom = -1;
};
Scale ReadScale(const Chart& chart) {
  Scale scale;
  for (int row = 0; row < chart.rows; ++row) {
    // The compared labels are padded to four characters, so "  0%" cannot match the end of "100%".
    // Taking substr from 0 is valid even for a row shorter than that.
    const std::string label = chart.Text(row).substr(0, 4);
    if (label == "100%") scale.top = row;
    if (label == " 50%") scale.half = row;
    if (label == "  0%") scale.bottom = row;
  }
  return scale;
}

// Whether `row` is the row nearest to `percent` on the scale.
::testing::AssertionResult NearestRow(const Scale& scale, int row, double percent) {
  // Rows grow downwards while percentages grow upwards, hence 100 - percent. With 24 rows the
  // scale runs from row 1 to row 20, so 49.36 % lies at 1 + 0.5064 * 19 = 10.62: row 11 passes and
  // row 10, 0.62 away, does not.
  const double exact = scale.top + (100.0 - percent) / 100.0 * (scale.bottom - scale.top);
  if (std::abs(row - exact) <= 0.5) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << percent << " % drawn on row " << row << ", not near " << exact;
}

// The plot rows where `glyph` stands in each plot column (-1 where the
// column has none).
std::vector<int> GlyphRows(const Chart& chart, char glyph) {
  std::vector<int> rows;
  for (int column = kLabelColumns; column < chart.columns; ++column) {
    int found = -1;
    // Only the plot's rows are searched. The title's legend in row 0 and the axis in row rows - 3
    // hold a '+' too and would be taken for model A.
    for (int row = 1; row <= chart.rows - 4; ++row) {
      if (chart.At(row, column).glyph == glyph) {
        // A second glyph in a column fails the test without stopping the scan, and the lower row
        // is then the one returned.
        EXPECT_EQ(found, -1) << "two '" << glyph << "' in column " << column;
        found = row;
      }
    }
    rows.push_back(found);
  }
  return rows;
}

struct Size {
  int rows;
  int columns;
};

// GoogleTest accepts only letters, digits and underscores in a parameter's name, hence "24x80".
std::string SizeName(const ::testing::TestParamInfo<Size>& size) {
  return std::to_string(size.param.rows) + "x" + std::to_string(size.param.columns);
}

class ChartSizes : public ::testing::TestWithParam<Size> {};

TEST_P(ChartSizes, ShowsSixtyYearsOfConstantRatesAsTwoFlatLines) {
  const auto [rows, columns] = GetParam();
  const Day first = Date("1964-03-27");
  // Both ends are Fridays and both count: 22008 days / 7 + 1 = 3145 weeks, far more than any of
  // the tested widths has columns, so many weeks share a column.
  const int count = (Date("2024-06-28") - first) / 7 + 1;
  const std::vector<ModelRow> weeks = Weeks(first, count, 49.36f, 23.45f);
  const Chart chart = LayOutChart(weeks, rows, columns);
  ASSERT_EQ(chart.rows, rows);
  ASSERT_EQ(chart.columns, columns);
  ASSERT_EQ(chart.cells.size(), static_cast<std::size_t>(rows * columns));

  EXPECT_TRUE(chart.Text(0).ends_with("+ model A  # model B")) << chart.Text(0);
  const Scale scale = ReadScale(chart);
  EXPECT_EQ(scale.top, 1);
  // Three rows follow the scale: the axis, the dates and the latest figures. With 24 rows, 0 % is
  // on row 20 and these are rows 21 to 23.
  EXPECT_EQ(scale.bottom, rows - 4);
  EXPECT_LT(scale.top, scale.half);
  EXPECT_LT(scale.half, scale.bottom);

  for (const int row : GlyphRows(chart, kModelAGlyph)) {
    // Each plot column must carry the glyph. A gap ends the test here, before -1 is measured as if
    // it were a row.
    ASSERT_NE(row, -1);
    EXPECT_TRUE(NearestRow(scale, row, 49.36));
  }
  for (const int row : GlyphRows(chart, kModelBGlyph)) {
    ASSERT_NE(row, -1);
    EXPECT_TRUE(NearestRow(scale, row, 23.45));
  }
  // The 50 % line, where the plot leaves it free.
  int dashes = 0;
  for (int column = kLabelColumns; column < columns; ++column) {
    const ChartCell& cell = chart.At(scale.half, column);
    if (cell.glyph == '-') {
      ++dashes;
      EXPECT_EQ(cell.ink, Ink::HalfLine);
    }
  }
  // Model A may cover the 50 % line. With 15 rows the scale runs from row 1 to 11, so 50 % falls
  // on row 6 and 49.36 % at 6.06, the same row, and no dashes can be demanded there. The line is
  // flat, so its first column speaks for the others.
  if (GlyphRows(chart, kModelAGlyph).front() != scale.half) {
    EXPECT_GT(dashes, columns / 4);
  }

  // The time axis, and the years under it in order, a tick over each.
  const int axis = rows - 3;
  EXPECT_TRUE(chart.Text(axis).starts_with("    +-")) << chart.Text(axis);
  const std::string dates = chart.Text(axis + 1);
  std::vector<int> years;
  const std::regex year("\\d{4}");
  for (std::sregex_iterator it(dates.begin(), dates.end(), year), end; it != end; ++it) {
    years.push_back(std::stoi(it->str()));
    // A year's position in the text is also its column, so the tick must stand over its first
    // digit.
    EXPECT_EQ(chart.At(axis, static_cast<int>(it->position())).glyph, '+');
  }
  // Fatal, because front() and back() below need a year to be there.
  ASSERT_GE(years.size(), 3u) << dates;
  EXPECT_GE(years.front(), 1964);
  EXPECT_LE(years.back(), 2024);
  EXPECT_TRUE(std::is_sorted(years.begin(), years.end()));
  // With the whole years taken out only blanks may remain, which catches a label cut short at the
  // edge or run into its neighbour.
  EXPECT_EQ(std::regex_replace(dates, std::regex("\\d{4}"), "").find_first_not_of(' '),
            std::string::npos)
      << dates;

  const std::string latest = chart.Text(rows - 1);
  // The long wording is exactly 52 characters, so it is due as soon as it fits.
  if (columns >= 52) {
    EXPECT_EQ(latest, "Week to 2024-06-28: model A 49.36 %, model B 23.45 %");
  } else {
    EXPECT_EQ(latest, "2024-06-28: A 49.36 %, B 23.45 %");
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, ChartSizes,
                         ::testing::Values(Size{kSmallestChartRows, kSmallestChartColumns},
                                           Size{24, 80}, Size{49, 132}, Size{15, 57}),
                         SizeName);

TEST(LayOutChart, ShowsModelBRisingAboveTheHalfLineAfterAStep) {
  std::vector<ModelRow> weeks = Weeks(Date("2000-01-07"), 400, 49.36f, 23.45f);
  for (std::size_t i = 200; i < weeks.size(); ++i) {
    weeks[i].modelA = 74.22f;
    weeks[i].modelB = 51.89f;
  }
  const Chart chart = LayOutChart(weeks, 24, 80);
  const Scale scale = ReadScale(chart);
  const std::vector<int> b = GlyphRows(chart, kModelBGlyph);
  const std::size_t middle = b.size() / 2;
  // The step comes at week 200 of 400, the middle of the width. The two columns around it are left
  // out of both loops, as they may hold weeks from either side.
  for (std::size_t i = 0; i + 1 < middle; ++i) EXPECT_TRUE(NearestRow(scale, b[i], 23.45)) << i;
  for (std::size_t i = middle + 1; i < b.size(); ++i) {
    EXPECT_TRUE(NearestRow(scale, b[i], 51.89)) << i;
    // A smaller row is higher on the screen, so this says at or above the 50 % line.
    EXPECT_LE(b[i], scale.half);
  }
  EXPECT_EQ(chart.Text(23), "Week to 2007-08-31: model A 74.22 %, model B 51.89 %");
}

TEST(LayOutChart, StretchesAFewWeeksAcrossTheWidthWithMonthsUnderThem) {
  // Fourteen weeks, to 2024-06-28, are fewer than the plot's columns, yet no column may be left
  // without a glyph.
  const std::vector<ModelRow> weeks = Weeks(Date("2024-03-29"), 14, 61.03f, 13.14f);
  const Chart chart = LayOutChart(weeks, 20, 60);
  for (const int row : GlyphRows(chart, kModelAGlyph)) EXPECT_NE(row, -1);
  for (const int row : GlyphRows(chart, kModelBGlyph)) EXPECT_NE(row, -1);
  const std::string dates = chart.Text(18);
  EXPECT_NE(dates.find("2024-04"), std::string::npos) << dates;
  EXPECT_NE(dates.find("2024-06"), std::string::npos) << dates;
}

TEST(LayOutChart, DatesAShortSpanByItsFirstWeek) {
  // The weeks of 5 and 12 April hold no start of a month to label, so the first week's full date
  // is expected instead.
  const std::vector<ModelRow> weeks = Weeks(Date("2024-04-05"), 2, 61.03f, 13.14f);
  const Chart chart = LayOutChart(weeks, 12, 40);
  EXPECT_EQ(chart.Text(10), "     2024-04-05");
}

// Whatever size is asked for, the chart is at most the largest: sizes whose
// cell count wraps an int among them.
TEST(LayOutChart, IsNeverLargerThanTheLargestChart) {
  const std::vector<ModelRow> weeks = Weeks(Date("2024-03-29"), 30, 70.0f, 10.0f);
  for (const int size : {kLargestChartColumns + 1, 65535, 100000, 2147483647}) {
    const Chart chart = LayOutChart(weeks, size, size);
    EXPECT_EQ(chart.rows, kLargestChartRows) << size;
    EXPECT_EQ(chart.columns, kLargestChartColumns) << size;
    EXPECT_EQ(chart.cells.size(), static_cast<std::size_t>(kLargestChartRows) *
                                      static_cast<std::size_t>(kLargestChartColumns));
    EXPECT_TRUE(chart.Text(0).ends_with("+ model A  # model B"));
  }
}

TEST(LayOutChart, InksEachModelAsItsLegend) {
  const Chart chart = LayOutChart(Weeks(Date("2024-03-29"), 30, 70.0f, 10.0f), 12, 50);
  for (const ChartCell& cell : chart.cells) {
    // The axis ticks are drawn with the same '+' in plain ink, so plain ones are passed over here.
    if (cell.glyph == kModelAGlyph && cell.ink != Ink::Plain) {
      EXPECT_EQ(cell.ink, Ink::ModelA);
    }
    if (cell.glyph == kModelBGlyph) {
      EXPECT_EQ(cell.ink, Ink::ModelB);
    }
  }
  // The legend's glyphs are in their model's ink; the axis ticks are not.
  const std::string title = chart.Text(0);
  EXPECT_EQ(chart.At(0, static_cast<int>(title.find("+ model A"))).ink, Ink::ModelA);
  EXPECT_EQ(chart.At(0, static_cast<int>(title.find("# model B"))).ink, Ink::ModelB);
  EXPECT_EQ(chart.At(1, kLabelColumns - 1).ink, Ink::Plain);
}

// 400 weeks, the 40 from the 101st in recession: a quarter of the way in to
// a tenth past that.
TEST(LayOutChart, ShadesTheColumnsOfTheRecessionWeeksAndMarksTheAxisUnderThem) {
  const std::vector<ModelRow> weeks = Weeks(Date("2000-01-07"), 400, 49.36f, 23.45f);
  std::vector<bool> recession(weeks.size(), false);
  for (std::size_t i = 100; i < 140; ++i) recession[i] = true;
  const Chart chart = LayOutChart(weeks, 24, 80, recession);
  const int axis = 24 - 3;
  const int width = 80 - kLabelColumns;
  std::vector<int> shaded;
  for (int column = kLabelColumns; column < chart.columns; ++column) {
    const bool inRecession = chart.At(1, column).shaded;
    if (inRecession) shaded.push_back(column - kLabelColumns);
    for (int row = 1; row < axis; ++row) {
      EXPECT_EQ(chart.At(row, column).shaded, inRecession) << row << ", " << column;
    }
    const char mark = chart.At(axis, column).glyph;
    if (inRecession) {
      EXPECT_TRUE(mark == kRecessionMark || mark == '+') << column;
    } else {
      EXPECT_NE(mark, kRecessionMark) << column;
    }
    for (int row = axis; row < chart.rows; ++row) EXPECT_FALSE(chart.At(row, column).shaded);
  }
  ASSERT_FALSE(shaded.empty());
  EXPECT_EQ(shaded.back() - shaded.front() + 1, static_cast<int>(shaded.size())) << "one run";
  EXPECT_NEAR(shaded.front(), 100.0 / 400 * width, 1.0);
  EXPECT_NEAR(shaded.back() + 1, 140.0 / 400 * width, 1.0);
  // The legend says what the shading is, on the shading.
  const std::string title = chart.Text(0);
  EXPECT_TRUE(title.ends_with("= recession  + model A  # model B")) << title;
  EXPECT_TRUE(chart.At(0, static_cast<int>(title.find("= recession"))).shaded);
}

TEST(LayOutChart, ShadesNothingWithoutARecessionWeek) {
  const std::vector<ModelRow> weeks = Weeks(Date("2000-01-07"), 400, 49.36f, 23.45f);
  for (const std::vector<bool>& recession :
       {std::vector<bool>{}, std::vector<bool>(weeks.size(), false)}) {
    const Chart chart = LayOutChart(weeks, 24, 80, recession);
    for (const ChartCell& cell : chart.cells) {
      EXPECT_FALSE(cell.shaded);
      EXPECT_NE(cell.glyph, kRecessionMark);
    }
    EXPECT_EQ(chart.Text(0).find("= recession"), std::string::npos) << chart.Text(0);
  }
}

// Where the legend has no room for the shading's entry, the models' entries
// and a title still fit.
TEST(LayOutChart, LeavesTheShadingOutOfANarrowLegend) {
  const std::vector<ModelRow> weeks = Weeks(Date("2000-01-07"), 400, 49.36f, 23.45f);
  const std::vector<bool> recession(weeks.size(), true);
  EXPECT_EQ(LayOutChart(weeks, 12, 40, recession).Text(0),
            "Recession           + model A  # model B");
  EXPECT_EQ(LayOutChart(weeks, 12, 55, recession).Text(0),
            "Recession probability = recession  + model A  # model B");
}

}  // namespace
}  // namespace morvel::history
