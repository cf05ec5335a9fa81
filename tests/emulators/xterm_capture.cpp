/*
 * Encodes palette indexes as colours, decodes pixels back to indexes, and joins a print and pixels
 * into one Screenshot. XtermColourResources and XtermRgbOf encode, ColourOfXtermRgb decodes, and
 * MergeXtermCapture decodes the cells past a printed row's end. Both directions rest on the same
 * constants, so the encoding cannot change on one side alone.
 */
#include "xterm_capture.h"

#include <cstdio>
#include <vector>

#include "annotated_text.h"

namespace morvel::emulators {
namespace {

// Palette entry i is 0xII5AC3; the default colours differ from all of them.
constexpr unsigned kPaletteLow = 0x5AC3;
constexpr unsigned kDefaultForeground = 0x00A53C;
constexpr unsigned kDefaultBackground = 0xFFA53C;

std::string Hex(unsigned rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", rgb);
  return text;
}

}  // namespace

std::string XtermColourResources() {
  std::string lines = "XTerm*foreground: " + Hex(kDefaultForeground) + "\n" +
                      "XTerm*background: " + Hex(kDefaultBackground) + "\n";
  for (unsigned i = 0; i < 256; ++i) {
    lines += "XTerm*color" + std::to_string(i) + ": " + Hex(i << 16 | kPaletteLow) + "\n";
  }
  return lines;
}

unsigned XtermRgbOf(int colour, bool foreground) {
  if (colour >= 0 && colour < 256) return static_cast<unsigned>(colour) << 16 | kPaletteLow;
  return foreground ? kDefaultForeground : kDefaultBackground;
}

int ColourOfXtermRgb(unsigned rgb, bool foreground) {
  // Entry 1 was given as 0x015AC3: the low half matches and the shift leaves 1. Both defaults end
  // in 0xA53C, so they fall through to the next test.
  if ((rgb & 0xFFFF) == kPaletteLow) return static_cast<int>(rgb >> 16);
  if (rgb == (foreground ? kDefaultForeground : kDefaultBackground)) return kDefaultColour;
  return kDirectColour;
}

Screenshot MergeXtermCapture(std::string_view print,
                             const std::function<unsigned(int, int)>& backgroundRgb, int rows,
                             int columns) {
  const std::vector<std::vector<Look>> printed = ReadAnnotatedRows(print, SgrScope::NextCell);
  Screenshot shot(rows, columns);
  for (int r = 0; r < rows; ++r) {
    const auto row = static_cast<std::size_t>(r);
    // A row the print lacks counts as 0 cells written, so its whole width is read from pixels.
    const std::size_t written = row < printed.size() ? printed[row].size() : 0;
    for (int c = 0; c < columns; ++c) {
      const auto column = static_cast<std::size_t>(c);
      if (column < written) {
        shot.At(r, c) = printed[row][column];
      } else {
        shot.At(r, c).bg = ColourOfXtermRgb(backgroundRgb(r, c), false);
      }
    }
  }
  return shot;
}

}  // namespace morvel::emulators
