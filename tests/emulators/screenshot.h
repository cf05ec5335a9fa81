#pragma once

// What a terminal shows, cell by cell, in a form every emulator can be read
// into, and a comparison that says where two such pictures part.

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace morvel::emulators {

// Colours are palette indices 0..255, or one of these.
inline constexpr int kDefaultColour = -1;  // the terminal's own, never the same as black 0
inline constexpr int kDirectColour = -2;   // given by value, not from the palette

struct Look {
  char32_t ch = U' ';
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool reverse = false;
  friend bool operator==(const Look&, const Look&) = default;
};

struct Screenshot {
  int rows = 0;
  int columns = 0;
  std::vector<Look> cells;  // row by row
  int cursorRow = 0;        // from 0
  int cursorColumn = 0;     // from 0; the last column while a wrap is pending
  bool cursorVisible = true;

  Screenshot() = default;
  // Blank cells in default colours, the cursor at the top left.
  Screenshot(int rowCount, int columnCount);

  Look& At(int row, int column) {
    return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                 static_cast<std::size_t>(column)];
  }
  const Look& At(int row, int column) const {
    return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                 static_cast<std::size_t>(column)];
  }
  // The row's glyphs in UTF-8, every column.
  std::string RowText(int row) const;
};

// A readable account of where `a` and `b` differ, empty when they show the
// same: the glyphs, the foreground where a glyph shows it (a non-blank cell,
// or a reverse-video one, whose blank is drawn in the foreground colour), the
// background always, reverse video, the cursor's place and its visibility.
// The first few differing cells are named with the attribute, and the rows
// they are on are shown from both.
std::string Diff(const Screenshot& a, const Screenshot& b, std::string_view aName = "first",
                 std::string_view bName = "second");

// "7 on 0", "default on 7, reverse": a colour pair as the messages write it.
std::string DescribeColour(int colour);
std::string DescribeLook(const Look& look);

// Short keys for the looks that appear on screens, shared by every picture
// printed together so that one key means one look throughout: '.' for the
// default look, then letters in order of appearance. Only what Diff compares
// tells looks apart (a blank's foreground does not).
class LookLegend {
 public:
  char KeyFor(const Look& look);
  // "a = 7 on 0; b = 0 on 7", or empty when only '.' was used.
  std::string Describe() const;

 private:
  using Key = std::tuple<int, int, bool>;
  std::map<Key, char> keys_;
  std::vector<std::pair<char, Key>> order_;
};

// The screen as numbered rows of text; under a row whose looks are not all
// the default, a second line with one legend key per cell; then the cursor.
std::string Picture(const Screenshot& shot, LookLegend& legend);

}  // namespace morvel::emulators
