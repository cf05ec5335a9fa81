#include "console/screen/picture.h"

#include <algorithm>

namespace morvel::console {

std::string DrawPicture(const TerminalCapabilities& caps, const Picture& picture, bool useColours) {
  const bool colours = useColours && caps.colours && !caps.plain.empty();
  // After a clear every cell is a blank already, and a row's trailing blanks
  // need not be sent; without one, every cell is written.
  const bool cleared = !caps.clearScreen.empty();
  std::string out;
  if (colours) out += caps.plain;
  out += cleared ? caps.clearScreen : Expand(caps.cursorAddress, 0, 0);

  // The sizes are multiplied as sizes, so that no product wraps; and only
  // the rows whose cells are all there are drawn, whatever the size says.
  const auto width = static_cast<std::size_t>(std::max(picture.columns, 0));
  const std::size_t wholeRows = width == 0 ? 0 : picture.cells.size() / width;
  const int rows =
      static_cast<int>(std::min(static_cast<std::size_t>(std::max(picture.rows, 0)), wholeRows));

  // The colours the terminal now writes in; -1 is its own.
  int foreground = -1;
  int background = -1;
  for (int row = 0; row < rows; ++row) {
    const std::size_t start = static_cast<std::size_t>(row) * width;
    auto blank = [&](int column) {
      const PictureCell& cell = picture.cells[start + static_cast<std::size_t>(column)];
      return cell.glyph == ' ' && (!colours || (cell.colour < 0 && cell.background < 0));
    };
    int end = picture.columns;
    if (cleared) {
      while (end > 0 && blank(end - 1)) --end;
      if (end == 0) continue;
    }
    out += Expand(caps.cursorAddress, row, 0);
    for (int column = 0; column < end; ++column) {
      const PictureCell& cell = picture.cells[start + static_cast<std::size_t>(column)];
      const int wantedForeground = colours ? cell.colour : -1;
      const int wantedBackground = colours ? cell.background : -1;
      // Only sgr0 brings back the terminal's own colour, and it takes both.
      if ((foreground >= 0 && wantedForeground < 0) || (background >= 0 && wantedBackground < 0)) {
        out += caps.plain;
        foreground = -1;
        background = -1;
      }
      if (wantedForeground != foreground) out += Expand(caps.foreground, wantedForeground);
      if (wantedBackground != background) out += Expand(caps.background, wantedBackground);
      foreground = wantedForeground;
      background = wantedBackground;
      out += cell.glyph >= 0x20 && cell.glyph < 0x7F ? cell.glyph : '?';
    }
    // Each row ends in the terminal's own colours, so that nothing of a
    // colour is carried by a move.
    if (foreground >= 0 || background >= 0) out += caps.plain;
    foreground = -1;
    background = -1;
  }
  out += Expand(caps.cursorAddress, rows, 0);
  // Without a clear, what was below the picture is erased where the entry
  // can; the cursor stays at the start of that row.
  if (!cleared)
    out += caps.clearToEndOfScreen.empty() ? caps.clearToEndOfLine : caps.clearToEndOfScreen;
  return out;
}

}  // namespace morvel::console
