/*
 * Compares two screens and prints them for people. Diff walks both cell by cell, counting the
 * differences but describing just the first few, and returns an empty string when it finds none.
 * Picture prints one screen row by row and asks a LookLegend for a one-character key per cell; the
 * legend remembers the keys it gave, so one legend passed to several pictures keeps their keys
 * consistent, and Describe explains them afterwards. Both disregard the foreground of a plain
 * blank, which cannot be seen.
 */
#include "screenshot.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "support/utf8.h"

namespace morvel::emulators {
namespace {

// How many differing cells and rows an account names before it stops.
constexpr int kCellsNamed = 6;
// The named cells may lie in up to six different rows; the first three of these are drawn in full.
constexpr std::size_t kRowsShown = 3;

// A glyph shows its foreground; so does a blank in reverse video.
bool ForegroundShows(const Look& look) { return look.ch != U' ' || look.reverse; }

std::string Glyph(char32_t ch) {
  std::string text = "'";
  testing::AppendUtf8(text, ch);
  return text + "'";
}

}  // namespace

Screenshot::Screenshot(int rowCount, int columnCount)
    : rows(rowCount),
      columns(columnCount),
      cells(static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(columnCount)) {}

std::string Screenshot::RowText(int row) const {
  std::string text;
  for (int c = 0; c < columns; ++c) testing::AppendUtf8(text, At(row, c).ch);
  return text;
}

std::string DescribeColour(int colour) {
  if (colour == kDefaultColour) return "default";
  if (colour == kDirectColour) return "direct";
  return std::to_string(colour);
}

std::string DescribeLook(const Look& look) {
  return DescribeColour(look.fg) + " on " + DescribeColour(look.bg) +
         (look.reverse ? ", reverse" : "");
}

std::string Diff(const Screenshot& a, const Screenshot& b, std::string_view aName,
                 std::string_view bName) {
  std::ostringstream out;
  const std::size_t width = std::max(aName.size(), bName.size());
  const auto padded = [&](std::string_view name) {
    return std::string(name) + std::string(width - name.size(), ' ');
  };
  // Cells of screens with different sizes cannot be paired by row and column, so the size is then
  // the whole account.
  if (a.rows != b.rows || a.columns != b.columns) {
    out << "size " << a.columns << "x" << a.rows << " (" << aName << ") vs " << b.columns << "x"
        << b.rows << " (" << bName << ")\n";
    return out.str();
  }
  std::set<int> rowsNamed;
  std::ostringstream cellsOut;
  int named = 0;
  int differing = 0;
  for (int r = 0; r < a.rows; ++r) {
    for (int c = 0; c < a.columns; ++c) {
      const Look& x = a.At(r, c);
      const Look& y = b.At(r, c);
      std::vector<std::string> what;
      if (x.ch != y.ch) what.push_back("glyph " + Glyph(x.ch) + " vs " + Glyph(y.ch));
      // One visible foreground is enough to compare: an 'x' against a blank of another colour
      // reports both glyph and foreground, while two plain blanks report neither.
      if ((ForegroundShows(x) || ForegroundShows(y)) && x.fg != y.fg) {
        what.push_back("foreground " + DescribeColour(x.fg) + " vs " + DescribeColour(y.fg));
      }
      if (x.bg != y.bg) {
        what.push_back("background " + DescribeColour(x.bg) + " vs " + DescribeColour(y.bg));
      }
      if (x.reverse != y.reverse) {
        what.push_back(std::string("reverse ") + (x.reverse ? "on" : "off") + " vs " +
                       (y.reverse ? "on" : "off"));
      }
      if (what.empty()) continue;
      ++differing;
      // Later cells are still counted, though not described: 10 differing cells give 6 lines and
      // "... and 4 more".
      if (named < kCellsNamed) {
        ++named;
        rowsNamed.insert(r);
        cellsOut << "  cell " << r << "," << c << ":";
        for (std::size_t i = 0; i < what.size(); ++i) cellsOut << (i == 0 ? " " : "; ") << what[i];
        cellsOut << "\n";
      }
    }
  }
  if (differing > 0) {
    out << differing << " cell" << (differing == 1 ? "" : "s") << " differ (" << aName << " vs "
        << bName << ")\n";
    std::size_t shown = 0;
    // The set gives the rows in ascending order, without repeats.
    for (int r : rowsNamed) {
      if (shown++ == kRowsShown) break;
      out << "  row " << r << ":\n    " << padded(aName) << " |" << a.RowText(r) << "|\n    "
          << padded(bName) << " |" << b.RowText(r) << "|\n";
    }
    out << cellsOut.str();
    if (differing > named) out << "  ... and " << differing - named << " more\n";
  }
  if (a.cursorRow != b.cursorRow || a.cursorColumn != b.cursorColumn) {
    out << "cursor at " << a.cursorRow << "," << a.cursorColumn << " (" << aName << ") vs "
        << b.cursorRow << "," << b.cursorColumn << " (" << bName << ")\n";
  }
  if (a.cursorVisible != b.cursorVisible) {
    out << "cursor " << (a.cursorVisible ? "visible" : "hidden") << " (" << aName << ") vs "
        << (b.cursorVisible ? "visible" : "hidden") << " (" << bName << ")\n";
  }
  return out.str();
}

char LookLegend::KeyFor(const Look& look) {
  // An unseen foreground is folded into the default, so a red blank and a green blank on the same
  // background share a key. The all-default look gets '.' and takes no place in the legend.
  const Key key{ForegroundShows(look) ? look.fg : kDefaultColour, look.bg, look.reverse};
  if (key == Key{kDefaultColour, kDefaultColour, false}) return '.';
  if (auto found = keys_.find(key); found != keys_.end()) return found->second;
  static constexpr std::string_view kKeys =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // The key follows from how many were given before: the first look gets 'a', the 27th 'A'. After
  // 62 looks the rest share '?', though each keeps its own legend entry.
  const char next = order_.size() < kKeys.size() ? kKeys[order_.size()] : '?';
  keys_.emplace(key, next);
  order_.emplace_back(next, key);
  return next;
}

std::string LookLegend::Describe() const {
  std::string text;
  for (const auto& [key, look] : order_) {
    const auto& [fg, bg, reverse] = look;
    if (!text.empty()) text += "; ";
    text += std::string(1, key) + " = " + DescribeLook(Look{U' ', fg, bg, reverse});
  }
  return text;
}

std::string Picture(const Screenshot& shot, LookLegend& legend) {
  std::ostringstream out;
  // Width of the largest row number: 24 rows end at 23, so it is 2, and row 5 is padded to " 5".
  const std::size_t numberWidth = std::to_string(std::max(shot.rows - 1, 0)).size();
  for (int r = 0; r < shot.rows; ++r) {
    std::string keys;
    bool plain = true;
    for (int c = 0; c < shot.columns; ++c) {
      keys += legend.KeyFor(shot.At(r, c));
      plain = plain && keys.back() == '.';
    }
    std::string number = std::to_string(r);
    number.insert(0, numberWidth - number.size(), ' ');
    out << number << "|" << shot.RowText(r) << "|\n";
    // The blank after the padding stands under the '|', so the keys line up with glyphs one column
    // wide.
    if (!plain) out << std::string(numberWidth, ' ') << " " << keys << "\n";
  }
  out << "cursor " << shot.cursorRow << "," << shot.cursorColumn << ", "
      << (shot.cursorVisible ? "visible" : "hidden") << "\n";
  return out.str();
}

}  // namespace morvel::emulators
