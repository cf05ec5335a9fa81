/*
 * Rows and columns are settled separately, so one screen size can mix sources, such as reported
 * rows with columns from the environment.
 */
#include "console/terminal/window_size.h"

#include <charconv>

namespace morvel::console {
namespace {

// The largest size a window-size request can report.
constexpr int kLargest = 0xFFFF;

// A dimension from the environment: digits alone, above 0; 0 otherwise.
int FromVariable(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing must use up the whole text: "80x" stops at the x and counts as 0, and so does an empty
  // variable.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value > 0 && value <= kLargest ? value : 0;
}

int First(int reported, std::string_view variable, int entry, int lastResort) {
  if (reported > 0) return reported;
  if (const int fromVariable = FromVariable(variable); fromVariable > 0) return fromVariable;
  // With 0 reported, "abc" in the variable and 24 here, the result is 24.
  if (entry > 0 && entry <= kLargest) return entry;
  return lastResort;
}

}  // namespace

ScreenSize ChooseSize(const SizeSources& sources) {
  return ScreenSize{
      First(sources.reported.rows, sources.lines, sources.entryLines, kSizeOfLastResort.rows),
      First(sources.reported.columns, sources.columns, sources.entryColumns,
            kSizeOfLastResort.columns)};
}

}  // namespace morvel::console
