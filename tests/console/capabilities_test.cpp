// What the program takes from the terminfo database, for the terminal types
// its users have, and what it is left with when the database cannot help.

#include "console/screen/capabilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/screen/controls.h"

namespace morvel::console {
namespace {

// True as soon as one of the listed controls holds an ESC byte. The list is written by hand, so a
// control added to TerminalCapabilities goes unchecked until its address is added here too.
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

// Loads and converts afresh on each call, keeping nothing between calls here, so a test can change
// the environment and call it again to see the effect.
TerminalCapabilities Of(const char* type) {
  return TerminalCapabilities::From(terminfo::Entry::Load(type));
}

// Each row is checked against the terminfo database of the machine that runs the test. The colours
// column also needs NO_COLOR to be unset or empty, as the test after this one shows.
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
    const TerminalCapabilities caps = Of(c.type);
    EXPECT_EQ(caps.Addressable(), c.addressable);
    EXPECT_EQ(caps.backgroundColourErase, c.bce);
    EXPECT_EQ(caps.colours, c.colours);
    // Shifting text needs both directions, so a type with only one of the two controls counts as
    // false.
    EXPECT_EQ(!caps.insertCharacters.empty() && !caps.deleteCharacters.empty(), c.shift);
    EXPECT_EQ(!caps.cursorStyle.empty(), c.cursorStyle);
    EXPECT_TRUE(caps.autoMargins && caps.lateWrap);
    EXPECT_EQ(caps.cursorAddress.find("$<"), std::string::npos) << "no padding is kept";
  }
  const TerminalCapabilities vt100 = Of("vt100");
  // The whole string is compared, so a delay left anywhere in it fails; the loop above looks for
  // "$<" in cursorAddress only.
  EXPECT_EQ(vt100.clearScreen, "\x1b[H\x1b[J") << "padding removed";
}

// NO_COLOR set to anything but nothing leaves the colours out, and nothing
// else: the label row is then drawn in reverse video.
TEST(Capabilities, NoColourLeavesOutTheColoursAlone) {
  const char* before = std::getenv("NO_COLOR");
  // Copied, because setenv and unsetenv may invalidate what getenv returned; after the loop
  // `before` is only compared with null.
  const std::string saved = before != nullptr ? before : "";
  // Read before NO_COLOR is touched; its colours are never compared, so the caller's own setting
  // does not matter.
  const TerminalCapabilities usual = Of("xterm-256color");
  const struct {
    const char* value;  // null: unset
    bool colours;
  } cases[] = {{nullptr, true}, {"", true}, {"1", false}, {"0", false}, {"no", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? std::string("NO_COLOR=") + c.value : "NO_COLOR unset");
    if (c.value != nullptr) {
      setenv("NO_COLOR", c.value, 1);
    } else {
      unsetenv("NO_COLOR");
    }
    const TerminalCapabilities caps = Of("xterm-256color");
    EXPECT_EQ(caps.colours, c.colours);
    EXPECT_EQ(caps.reverse, usual.reverse);
    EXPECT_EQ(caps.cursorAddress, usual.cursorAddress);
    EXPECT_EQ(caps.backgroundColourErase, usual.backgroundColourErase);
  }
  // Put back for later tests in the same process. The loop uses only EXPECT checks, which do not
  // return early, so a failed one still gets here.
  if (before != nullptr) {
    setenv("NO_COLOR", saved.c_str(), 1);
  } else {
    unsetenv("NO_COLOR");
  }
}

// A dumb terminal, and one the database does not know: a teletype that
// returns, feeds, and rings, and no escape sequence at all.
TEST(Capabilities, WithoutAnEntryOnlyATeletypeIsLeft) {
  for (const char* type : {"dumb", "", "no-such-terminal-type", "../../etc/passwd"}) {
    SCOPED_TRACE(type);
    const TerminalCapabilities caps = Of(type);
    EXPECT_FALSE(caps.Addressable());
    EXPECT_FALSE(caps.colours);
    EXPECT_EQ(caps.carriageReturn, "\r");
    EXPECT_EQ(caps.scrollForward, "\n");
    EXPECT_EQ(caps.bell, "\a");
    // Covers the controls not named above as well: each must be empty or free of ESC.
    EXPECT_FALSE(HasEscape(caps));
  }
}

TEST(Capabilities, ControlsExpandTheirParameters) {
  const TerminalCapabilities caps = Of("xterm-256color");
  const TerminalControls controls(caps);
  // Rows and columns are counted from 0 here and from 1 by the terminal: the "%i" in the control
  // adds one to both numbers, so 23 and 79 come out as 24 and 80.
  EXPECT_EQ(controls.address(0, 0), "\x1b[1;1H");
  EXPECT_EQ(controls.address(23, 79), "\x1b[24;80H");
  EXPECT_EQ(controls.column(49), "\x1b[50G");
  EXPECT_EQ(controls.insert(3), "\x1b[3@");
  EXPECT_EQ(controls.insert(3), "\x1b[3@") << "the same, from the table";
  EXPECT_EQ(Expand(caps.scrollRegion, 0, 23), "\x1b[1;24r");
  EXPECT_EQ(Expand(caps.cursorStyle, 4), "\x1b[4 q");

  std::string out;
  EXPECT_TRUE(AppendSteps(controls.right, caps.rightOne, 1, out));
  EXPECT_EQ(out, "\x1b[C") << "one step beats a count";
  out.clear();
  // Three backspaces are 3 bytes against 4 for "\x1b[3D"; at 12 steps, below, the counted form's 5
  // bytes win.
  EXPECT_TRUE(AppendSteps(controls.left, caps.leftOne, 3, out));
  EXPECT_EQ(out, "\b\b\b");
  out.clear();
  EXPECT_TRUE(AppendSteps(controls.left, caps.leftOne, 12, out));
  EXPECT_EQ(out, "\x1b[12D");
  out.clear();
  // With neither a counted form nor a single step there is no way to move: the call returns false
  // and adds nothing to `out`.
  EXPECT_FALSE(AppendSteps(Expansions(), "", 2, out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace morvel::console
