#pragma once

// The chart of both probabilities over time, laid out as rows of cells for
// a window of a given size: time across, 0 to 100 % up, the 50 % line
// marked, dates under the time axis, and the latest week's figures written
// out. Pure: the terminal only draws what this lays out.
//
//   row 0               the title and the legend
//   rows 1 .. plot      the plot: a label and the axis, then a column per
//                       stretch of weeks, model A as '+', model B as '#',
//                       shaded where a week of the stretch is in recession
//   the next row        the time axis, '+' where a date is written and '='
//                       under the shaded columns elsewhere
//   the next row        the dates
//   the last row        the latest week and its two figures

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "history/model_table.h"

namespace morvel::history {

// What a cell shows, for the colours a terminal may give it.
enum class Ink : std::uint8_t { Plain, HalfLine, ModelA, ModelB };

inline constexpr char kModelAGlyph = '+';
inline constexpr char kModelBGlyph = '#';
// Under the recession months on the time axis, for a terminal that cannot
// shade them.
inline constexpr char kRecessionMark = '=';

struct ChartCell {
  char glyph = ' ';
  Ink ink = Ink::Plain;
  bool shaded = false;  // in a recession: a background where there are colours
  friend bool operator==(const ChartCell&, const ChartCell&) = default;
};

struct Chart {
  int rows = 0;
  int columns = 0;
  std::vector<ChartCell> cells;  // row by row

  const ChartCell& At(int row, int column) const { return cells[Index(row, column)]; }
  ChartCell& At(int row, int column) { return cells[Index(row, column)]; }
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(column);
  }
  // The glyphs of a row, trailing blanks trimmed.
  std::string Text(int row) const;
};

// The smallest chart that still shows something of each part.
inline constexpr int kSmallestChartRows = 9;
inline constexpr int kSmallestChartColumns = 40;
// The largest chart: a window beyond it gets a chart of this size at its top
// left. A column shows a week at the most, and 4096 weeks are 78 years, more
// than the three series have in common; a row is already a tenth of a percent
// at 1024 rows, finer than anyone reads a chart. So the cells, and the bytes
// that draw them, stay within a few tens of megabytes whatever size a
// terminal or LINES and COLUMNS claim.
inline constexpr int kLargestChartRows = 1024;
inline constexpr int kLargestChartColumns = 4096;
// Columns left of the plot: the percent label and the axis.
inline constexpr int kLabelColumns = 5;

// The chart of `weeks` (at least one, in order) in `rows` by `columns`
// cells, at least the smallest size and at most the largest; `recession`
// says for each week whether its Friday falls in a recession month (none
// shaded when it is empty).
Chart LayOutChart(std::span<const ModelRow> weeks, int rows, int columns,
                  const std::vector<bool>& recession = {});

// The plot row (from 0 at 100 % to `plotRows` - 1 at 0 %) for a percentage.
int PlotRow(double percent, int plotRows);

}  // namespace morvel::history
