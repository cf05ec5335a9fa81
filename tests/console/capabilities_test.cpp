// What the program takes from the terminfo database, for the terminal types
// its users have, and what it is left with when the database cannot help.

#include "console/screen/capabilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/screen/controls.h"

namespace morvel::console {
namespace {

// Looks for an ESC byte anywhere in the listed strings, not just at the front, and stops at the
// first hit. It sees nothing outside this list, so a control string added to TerminalCapabilities
// has to be added here too, or the teletype test will not look at it.
bool HasEscape(const TerminalCapabilities& caps) {
  for (const std::string* control : {&caps.carriageReturn,
                                     &caps.cursorAddress,
                                     &caps.columnAddress,
                                     &caps.up,
                                     &caps.upOne,
                                     &caps.down,
                                     &caps.downOne,
                                     &caps.right,
                                     &caps.rightOne,
                                     &caps.left,
                                     &caps.leftOne,
                                     &caps.scrollForward,
                                     &caps.scrollRegion,
                                     &caps.insertCharacters,
                                     &caps.insertCharacter,
                                     &caps.deleteCharacters,
                                     &caps.deleteCharacter,
                                     &caps.clearScreen,
                                     &caps.clearToEndOfLine,
                                     &caps.clearToEndOfScreen,
                                     &caps.plain,
                                     &caps.foreground,
                                     &caps.background,
                                     &caps.reverse,
                                     &caps.hideCursor,
                                     &caps.normalCursor,
                                     &caps.visibleCursor,
                                     &caps.cursorStyle,
                                     &caps.bell}) {
    if (control->find('\x1b') != std::string::npos) return true;
  }
  return false;
}

TEST(Capabilities, ComeFromTheEntryOfEachTerminalType) {
  const struct {
    const char* type;
    bool addressable, bce, colours, shift, cursorStyle;
  } cases[] = {
      {"xterm-256color", true, true, true, true, true},
      {"tmux-256color", true, false, true, true, true},
      {"screen", true, false, true, true, false},
      {"linux", true, true, true, true, false},
      {"vt100", true, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const TerminalCapabilities caps = TerminalCapabilities::Load(c.type);
    EXPECT_EQ(caps.name, c.type);
    EXPECT_EQ(caps.Addressable(), c.addressable);
    EXPECT_EQ(caps.backgroundColourErase, c.bce);
    EXPECT_EQ(caps.colours, c.colours);
    EXPECT_EQ(!caps.insertCharacters.empty() && !caps.deleteCharacters.empty(), c.shift);
    EXPECT_EQ(!caps.cursorStyle.empty(), c.cursorStyle);
    EXPECT_TRUE(caps.autoMargins && caps.lateWrap);
    EXPECT_EQ(caps.cursorAddress.find("$<"), std::string::npos) << "no padding is kept";
  }
  const TerminalCapabilities vt100 = TerminalCapabilities::Load("vt100");
  EXPECT_EQ(vt100.clearScreen, "\x1b[H\x1b[J") << "padding removed";
}

// A dumb terminal, and one the database does not know: a teletype that
// returns, feeds, and rings, and no escape sequence at all.
TEST(Capabilities, WithoutAnEntryOnlyATeletypeIsLeft) {
  // An entry that cannot address the cursor, an empty name, an unknown one and one shaped like a
  // path: all four have to load and give the same answers.
  for (const char* type : {"dumb", "", "no-such-terminal-type", "../../etc/passwd"}) {
    SCOPED_TRACE(type);
    const TerminalCapabilities caps = TerminalCapabilities::Load(type);
    EXPECT_FALSE(caps.Addressable());
    EXPECT_FALSE(caps.colours);
    EXPECT_EQ(caps.carriageReturn, "\r");
    EXPECT_EQ(caps.scrollForward, "\n");
    EXPECT_EQ(caps.bell, "\a");
    EXPECT_FALSE(HasEscape(caps));
  }
}

// The size an entry gives, for a terminal that does not tell its own; the
// environment's LINES and COLUMNS do not change the entry's numbers.
TEST(Capabilities, TheEntrysSizeIsItsOwn) {
  // Both numbers differ from all sizes in the table, so a value taken from the environment could
  // not pass for the entry's own. They are set before the first Load because the curses setup
  // functions can let LINES and COLUMNS override an entry.
  setenv("LINES", "50", 1);
  setenv("COLUMNS", "200", 1);
  const struct {
    const char* type;
    bool known;
    int lines, columns;
  } cases[] = {
      {"vt100", true, 24, 80},           {"sun", true, 34, 80},
      {"screen-w", true, 24, 132},       {"dumb", true, 0, 80},
      {"no-such-terminal", false, 0, 0}, {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const TerminalCapabilities caps = TerminalCapabilities::Load(c.type);
    // This flag tells an entry without a line count from no entry at all: dumb gives 0 lines and
    // is known, while an unknown name gives 0 by 0 and is not.
    EXPECT_EQ(caps.known, c.known);
    EXPECT_EQ(caps.lines, c.lines);
    EXPECT_EQ(caps.columns, c.columns);
  }
  // The environment belongs to the whole process; left set, the two variables would reach the
  // tests that run later.
  unsetenv("LINES");
  unsetenv("COLUMNS");
}

// A delay is a number, with an optional decimal and the flags * and /, between $< and >. The
// second case has one at each end and keeps the \x1b[K between them. In the third a bare $, a
// non-numeric $<x> and an unclosed $< stay as text.
TEST(Capabilities, PaddingIsDroppedAndNothingElse) {
  EXPECT_EQ(WithoutPadding("\x1b[H\x1b[J$<50>"), "\x1b[H\x1b[J");
  EXPECT_EQ(WithoutPadding("$<2*/>\x1b[K$<3.5>"), "\x1b[K");
  EXPECT_EQ(WithoutPadding("cost $5 $<x> $<"), "cost $5 $<x> $<");
}

TEST(Capabilities, ControlsExpandTheirParameters) {
  const TerminalCapabilities caps = TerminalCapabilities::Load("xterm-256color");
  const TerminalControls controls(caps);
  // Positions go in counted from 0 and come out counted from 1: row 23, column 79 becomes 24;80,
  // and the scroll region 0 to 23 becomes 1;24. Counts and the cursor style pass unchanged, 3 as 3
  // and 4 as 4.
  EXPECT_EQ(controls.address(0, 0), "\x1b[1;1H");
  EXPECT_EQ(controls.address(23, 79), "\x1b[24;80H");
  EXPECT_EQ(controls.column(49), "\x1b[50G");
  EXPECT_EQ(controls.insert(3), "\x1b[3@");
  EXPECT_EQ(controls.insert(3), "\x1b[3@") << "the same, from the table";
  EXPECT_EQ(Expand(caps.scrollRegion, 0, 23), "\x1b[1;24r");
  EXPECT_EQ(Expand(caps.cursorStyle, 4), "\x1b[4 q");

  std::string out;
  // The shorter form wins: one step right is 3 bytes against 4 for \x1b[1C, three backspaces are 3
  // against 4 for \x1b[3D, but twelve lose to the 5 bytes of \x1b[12D. The text is added to out,
  // hence the clear before the next case.
  EXPECT_TRUE(AppendSteps(controls.right, caps.rightOne, 1, out));
  EXPECT_EQ(out, "\x1b[C") << "one step beats a count";
  out.clear();
  EXPECT_TRUE(AppendSteps(controls.left, caps.leftOne, 3, out));
  EXPECT_EQ(out, "\b\b\b");
  out.clear();
  EXPECT_TRUE(AppendSteps(controls.left, caps.leftOne, 12, out));
  EXPECT_EQ(out, "\x1b[12D");
  out.clear();
  // With neither a counted form nor a single step there is no way to move: the result is false and
  // out stays untouched.
  EXPECT_FALSE(AppendSteps(Expansions(), "", 2, out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace morvel::console
