#include "history/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace morvel::history {
namespace {

// Rows of the chart that are not the plot: title, axis, dates, latest.
constexpr int kFrameRows = 4;

void Write(Chart& chart, int row, int column, std::string_view text, Ink ink = Ink::Plain) {
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < chart.columns; ++i) {
    chart.At(row, column + static_cast<int>(i)) = {text[i], ink};
  }
}

// The first and one past the last week that column `column` of `width`
// shows: the weeks share the columns evenly, and when there are fewer weeks
// than columns a week takes several.
struct WeekSpan {
  std::size_t first;
  std::size_t end;
};
WeekSpan WeeksOfColumn(std::size_t weeks, int column, int width) {
  const auto w = static_cast<std::size_t>(width);
  const auto c = static_cast<std::size_t>(column);
  const std::size_t first = c * weeks / w;
  const std::size_t end = std::max(first + 1, (c + 1) * weeks / w);
  return {first, end};
}

// The percent labels of the plot rows, from 100 down; the quarters only
// where there is room for them to be told apart.
void WritePercentAxis(Chart& chart, int plotRows) {
  const int step = plotRows >= 9 ? 25 : 50;
  for (int row = 0; row < plotRows; ++row) chart.At(1 + row, kLabelColumns - 1) = {'|'};
  for (int percent = 100; percent >= 0; percent -= step) {
    std::string label = std::to_string(percent) + "%";
    label.insert(0, static_cast<std::size_t>(kLabelColumns - 1) - label.size(), ' ');
    const int row = 1 + PlotRow(percent, plotRows);
    Write(chart, row, 0, label);
    chart.At(row, kLabelColumns - 1) = {'+'};
  }
}

// Where the dates go: a label at the column where each year that is a
// multiple of `step` begins, or each such month for a span under two years,
// written from that column on. A column stands for a stretch of weeks, so a
// label stands where the stretch that holds its date begins.
struct DateLabel {
  int column;
  std::string text;
};

std::string FourDigits(int value) {
  std::string text = std::to_string(value);
  return std::string(text.size() < 4 ? 4 - text.size() : 0, '0') + text;
}

std::vector<DateLabel> LabelsEvery(std::span<const ModelRow> weeks, int width, bool byYear,
                                   int step) {
  std::vector<DateLabel> labels;
  std::optional<int> previous;  // the period of the column before, in steps
  for (int column = 0; column < width; ++column) {
    const WeekSpan span = WeeksOfColumn(weeks.size(), column, width);
    const YearMonth date = YearMonthOf(weeks[span.end - 1].week.friday);
    const int months = date.year * 12 + (date.month - 1);
    const int period = (byYear ? date.year : months) / step;
    const bool starts = previous && period != *previous;
    previous = period;
    if (!starts) continue;
    const int start = period * step;  // the year, or the month count, labelled
    std::string text = byYear ? FourDigits(start)
                              : FourDigits(start / 12) + "-" + (start % 12 < 9 ? "0" : "") +
                                    std::to_string(start % 12 + 1);
    labels.push_back({column, std::move(text)});
  }
  return labels;
}

bool LabelsFit(const std::vector<DateLabel>& labels, int width) {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const int end = labels[i].column + static_cast<int>(labels[i].text.size());
    if (end > width) return false;
    if (i + 1 < labels.size() && end + 1 > labels[i + 1].column) return false;
  }
  return true;
}

std::vector<DateLabel> DateLabels(std::span<const ModelRow> weeks, int width) {
  const Day span = weeks.back().week.friday - weeks.front().week.friday;
  const bool byYear = span >= 2 * 365;
  static constexpr int kYearSteps[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000};
  static constexpr int kMonthSteps[] = {1, 2, 3, 6, 12};
  const std::span<const int> steps =
      byYear ? std::span<const int>(kYearSteps) : std::span<const int>(kMonthSteps);
  for (const int step : steps) {
    std::vector<DateLabel> labels = LabelsEvery(weeks, width, byYear, step);
    // A label too close to the right edge is left out rather than cut.
    while (!labels.empty() &&
           labels.back().column + static_cast<int>(labels.back().text.size()) > width) {
      labels.pop_back();
    }
    if (LabelsFit(labels, width)) return labels;
  }
  return {};
}

void WriteTimeAxis(Chart& chart, std::span<const ModelRow> weeks, int plotRows) {
  const int width = chart.columns - kLabelColumns;
  const int axisRow = 1 + plotRows;
  chart.At(axisRow, kLabelColumns - 1) = {'+'};
  for (int column = 0; column < width; ++column) chart.At(axisRow, kLabelColumns + column) = {'-'};
  std::vector<DateLabel> labels = DateLabels(weeks, width);
  // Without a year or a month starting in the chart, its first week.
  if (labels.empty()) labels.push_back({0, IsoDate(weeks.front().week.friday)});
  for (const DateLabel& label : labels) {
    chart.At(axisRow, kLabelColumns + label.column) = {'+'};
    Write(chart, axisRow + 1, kLabelColumns + label.column, label.text);
  }
}

// The mean of a model's figures over the weeks of a column.
double ColumnMean(std::span<const ModelRow> weeks, WeekSpan span, bool modelB) {
  double sum = 0.0;
  for (std::size_t i = span.first; i < span.end; ++i) {
    sum += modelB ? weeks[i].modelB : weeks[i].modelA;
  }
  return sum / static_cast<double>(span.end - span.first);
}

void WritePlot(Chart& chart, std::span<const ModelRow> weeks, int plotRows) {
  const int width = chart.columns - kLabelColumns;
  const int half = 1 + PlotRow(50.0, plotRows);
  for (int column = 0; column < width; column += 2) {
    chart.At(half, kLabelColumns + column) = {'-', Ink::HalfLine};
  }
  for (int column = 0; column < width; ++column) {
    const WeekSpan span = WeeksOfColumn(weeks.size(), column, width);
    // Model B last: where the two meet, the better model shows.
    chart.At(1 + PlotRow(ColumnMean(weeks, span, false), plotRows), kLabelColumns + column) = {
        kModelAGlyph, Ink::ModelA};
    chart.At(1 + PlotRow(ColumnMean(weeks, span, true), plotRows), kLabelColumns + column) = {
        kModelBGlyph, Ink::ModelB};
  }
}

// The first of `texts` that fits `width`; the last, cut, when none does.
std::string_view Fitting(std::initializer_list<std::string_view> texts, int width) {
  for (const std::string_view text : texts) {
    if (static_cast<int>(text.size()) <= width) return text;
  }
  return std::data(texts)[texts.size() - 1].substr(0, static_cast<std::size_t>(width));
}

void WriteTitle(Chart& chart, bool recessions) {
  struct Entry {
    std::string text;
    Ink ink;
    bool shaded;
  };
  std::vector<Entry> legend = {{std::string(1, kModelAGlyph) + " model A", Ink::ModelA, false},
                               {std::string(1, kModelBGlyph) + " model B", Ink::ModelB, false}};
  constexpr std::string_view kTitles[] = {"Probability of recession within 12 months",
                                          "Recession probability", "Recession"};
  auto width = [&] {
    int total = 0;
    for (const Entry& entry : legend) total += static_cast<int>(entry.text.size()) + 2;
    return total - 2;
  };
  // The shading's entry, first, where the middle title still fits beside it.
  const Entry shading{std::string(1, kRecessionMark) + " recession", Ink::Plain, true};
  if (recessions && static_cast<int>(kTitles[1].size()) + 1 + width() +
                            static_cast<int>(shading.text.size()) + 2 <=
                        chart.columns) {
    legend.insert(legend.begin(), shading);
  }
  int column = chart.columns - width();
  Write(chart, 0, 0, Fitting({kTitles[0], kTitles[1], kTitles[2]}, column - 1));
  for (const Entry& entry : legend) {
    Write(chart, 0, column, entry.text, entry.ink);
    for (std::size_t i = 0; entry.shaded && i < entry.text.size(); ++i) {
      chart.At(0, column + static_cast<int>(i)).shaded = true;
    }
    column += static_cast<int>(entry.text.size()) + 2;
  }
}

// Each column with a week in recession shaded over the plot's height, and
// marked on the time axis where no tick stands.
void ShadeRecessions(Chart& chart, std::span<const ModelRow> weeks,
                     const std::vector<bool>& recession, int plotRows) {
  const int width = chart.columns - kLabelColumns;
  for (int column = 0; column < width; ++column) {
    const WeekSpan span = WeeksOfColumn(weeks.size(), column, width);
    bool shaded = false;
    for (std::size_t i = span.first; i < span.end; ++i) shaded = shaded || recession[i];
    if (!shaded) continue;
    for (int row = 1; row <= plotRows; ++row) chart.At(row, kLabelColumns + column).shaded = true;
    ChartCell& axis = chart.At(1 + plotRows, kLabelColumns + column);
    if (axis.glyph == '-') axis.glyph = kRecessionMark;
  }
}

// "2024-06-28: model A 61.03 %, model B 13.14 %", each figure in its
// model's ink, shortened to fit.
void WriteLatest(Chart& chart, const ModelRow& latest) {
  const int row = chart.rows - 1;
  const std::string date = IsoDate(latest.week.friday);
  const std::string a = ProbabilityText(latest.modelA);
  const std::string b = ProbabilityText(latest.modelB);
  struct Piece {
    std::string text;
    Ink ink;
  };
  const std::vector<std::vector<Piece>> forms = {
      {{"Week to " + date + ": ", Ink::Plain},
       {"model A " + a + " %", Ink::ModelA},
       {", ", Ink::Plain},
       {"model B " + b + " %", Ink::ModelB}},
      {{date + ": ", Ink::Plain},
       {"A " + a + " %", Ink::ModelA},
       {", ", Ink::Plain},
       {"B " + b + " %", Ink::ModelB}},
      {{date + " ", Ink::Plain},
       {"A " + a, Ink::ModelA},
       {" ", Ink::Plain},
       {"B " + b, Ink::ModelB}},
  };
  for (const std::vector<Piece>& form : forms) {
    std::size_t length = 0;
    for (const Piece& piece : form) length += piece.text.size();
    if (static_cast<int>(length) > chart.columns && &form != &forms.back()) continue;
    int column = 0;
    for (const Piece& piece : form) {
      Write(chart, row, column, piece.text, piece.ink);
      column += static_cast<int>(piece.text.size());
    }
    return;
  }
}

}  // namespace

std::string Chart::Text(int row) const {
  std::string text;
  for (int column = 0; column < columns; ++column) text += At(row, column).glyph;
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int PlotRow(double percent, int plotRows) {
  const double clamped = std::clamp(percent, 0.0, 100.0);
  return static_cast<int>(std::lround((100.0 - clamped) / 100.0 * (plotRows - 1)));
}

Chart LayOutChart(std::span<const ModelRow> weeks, int rows, int columns,
                  const std::vector<bool>& recession) {
  Chart chart;
  chart.rows = std::clamp(rows, kSmallestChartRows, kLargestChartRows);
  chart.columns = std::clamp(columns, kSmallestChartColumns, kLargestChartColumns);
  chart.cells.assign(static_cast<std::size_t>(chart.rows) * static_cast<std::size_t>(chart.columns),
                     ChartCell{});
  const int plotRows = chart.rows - kFrameRows;
  const bool recessions = std::find(recession.begin(), recession.end(), true) != recession.end();
  WriteTitle(chart, recessions);
  WritePercentAxis(chart, plotRows);
  WritePlot(chart, weeks, plotRows);
  WriteTimeAxis(chart, weeks, plotRows);
  WriteLatest(chart, weeks.back());
  if (recessions) ShadeRecessions(chart, weeks, recession, plotRows);
  return chart;
}

}  // namespace morvel::history
