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
