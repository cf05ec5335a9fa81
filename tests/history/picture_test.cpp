// The console's picture: the bytes it sends for a few cells, with and
// without colours, with and without a clear.

#include "console/screen/picture.h"

#include <gtest/gtest.h>

namespace morvel::console {
namespace {

TerminalCapabilities Ansi() {
  TerminalCapabilities caps;
  caps.cursorAddress = "\x1b[%i%p1%d;%p2%dH";
  caps.clearScreen = "\x1b[H\x1b[2J";
  caps.clearToEndOfScreen = "\x1b[J";
  caps.plain = "\x1b[m";
  caps.foreground = "\x1b[3%p1%dm";
  caps.background = "\x1b[4%p1%dm";
  caps.colours = true;
  return caps;
}

// "ab" over " c", the "b" red.
Picture Small() {
  Picture picture;
  picture.rows = 2;
  picture.columns = 2;
  picture.cells = {{'a', -1}, {'b', 1}, {' ', -1}, {'c', -1}};
  return picture;
}

TEST(DrawPicture, ClearsThenWritesEachRowAtItsPlace) {
  EXPECT_EQ(DrawPicture(Ansi(), Small(), true),
            "\x1b[m\x1b[H\x1b[2J\x1b[1;1Ha\x1b[31mb\x1b[m\x1b[2;1H c\x1b[3;1H");
}

// A background of its own, then the terminal's own foreground on it: only
// sgr0 brings back a default colour, so the background is set again after
// it; a blank with a background is not a trailing blank.
TEST(DrawPicture, SetsBackgroundsAndTakesThemBackWithTheForeground) {
  Picture picture;
  picture.rows = 1;
  picture.columns = 4;
  picture.cells = {{'a', 1, 4}, {'b', -1, 4}, {'c', -1, -1}, {' ', -1, 4}};
  EXPECT_EQ(DrawPicture(Ansi(), picture, true),
            "\x1b[m\x1b[H\x1b[2J\x1b[1;1H\x1b[31m\x1b[44ma\x1b[m\x1b[44mb\x1b[mc\x1b[44m "
            "\x1b[m\x1b[2;1H");
  EXPECT_EQ(DrawPicture(Ansi(), picture, false), "\x1b[H\x1b[2J\x1b[1;1Habc\x1b[2;1H");
}

TEST(DrawPicture, SendsNoColourWhenAskedNotToOrTheEntryHasNone) {
  const std::string plain = "\x1b[H\x1b[2J\x1b[1;1Hab\x1b[2;1H c\x1b[3;1H";
  EXPECT_EQ(DrawPicture(Ansi(), Small(), false), plain);
  TerminalCapabilities monochrome = Ansi();
  monochrome.colours = false;
  EXPECT_EQ(DrawPicture(monochrome, Small(), true), plain);
}

TEST(DrawPicture, WritesEveryCellWithoutAClearAndErasesBelow) {
  TerminalCapabilities caps = Ansi();
  caps.clearScreen.clear();
  caps.colours = false;
  Picture picture = Small();
  picture.cells[1] = {' ', -1};  // a blank row end is written too
  EXPECT_EQ(DrawPicture(caps, picture, false), "\x1b[1;1H\x1b[1;1Ha \x1b[2;1H c\x1b[3;1H\x1b[J");
}

// A size that disagrees with the cells, even one whose cell count wraps an
// int, draws the whole rows there are and no more.
TEST(DrawPicture, DrawsOnlyTheRowsItHasCellsFor) {
  TerminalCapabilities caps = Ansi();
  caps.colours = false;
  Picture picture = Small();
  picture.rows = 3;
  EXPECT_EQ(DrawPicture(caps, picture, false), "\x1b[H\x1b[2J\x1b[1;1Hab\x1b[2;1H c\x1b[3;1H");
  picture.rows = 65536;
  picture.columns = 65536;
  EXPECT_EQ(DrawPicture(caps, picture, false), "\x1b[H\x1b[2J\x1b[1;1H");
}

}  // namespace
}  // namespace morvel::console
