// Where the emulators part, and the ways around it that they share, as
// facts that the renderer must steer by. libvterm 0.1.4, tmux 3.3a, GNU
// screen 4.9.0 with its built-in defaults, xterm 379, VTE 0.70, kitty 0.26,
// and the Linux console of Linux 6.1 (the versions pinned_versions.cpp holds
// and PinnedVersions checks are the installed ones) on VGA text (which takes sizes up to
// 80x25, with an even number of columns, and no SU or SD). Rows and columns
// count from 1 in the sequences, "rest" is the cells from the cursor to the
// row's end, cursor included. "All" is all seven.
//
// Scroll region (DECSTBM top;bottom):
//  - top == bottom (or top > bottom) is ignored by tmux, screen, xterm,
//    kitty and the console: the region before stays and the cursor does not
//    move. libvterm and VTE take it and home the cursor. A region needs two
//    rows at least.
//  - A bottom past the last row is taken as the last row by libvterm, tmux,
//    xterm, VTE and kitty; screen and the console ignore the whole sequence
//    (the region before stays).
//  - CUD from inside or above the region stops at the bottom margin in tmux,
//    screen, xterm, VTE and kitty; libvterm and the console go on toward the
//    last row, through the margin. CUD from below the region, CUU from above
//    it: the same on all.
//  - CUU from inside or below the region stops at the top margin in tmux,
//    screen, xterm and VTE; libvterm, kitty and the console go on toward
//    row 1, through the margin.
//  - LF and CUD on the last row when it is below the region: nothing
//    scrolls, the cursor stays, on all. LF (and IND, NEL) at the bottom
//    margin scrolls the region alone, on all; RI at the top margin too.
//  - SU (CSI n S) with n above the region's height blanks the whole screen
//    in xterm; the console has no SU; the others blank the region only.
//  - DL below the region deletes the line in tmux (the rows below it move
//    up), nothing elsewhere.
//  - IL and DL move the cursor to column 1 in xterm, VTE and kitty, not in
//    the others.
//
// Inserting and deleting characters:
//  - ICH n opens n blanks on all when 2n <= rest, or rest == 1. With
//    rest/2 < n < rest tmux blanks only rest - n cells and leaves old ones
//    after them; with n >= rest tmux changes nothing. The others blank
//    min(n, rest) cells.
//  - DCH n is the same on all, whatever n.
//  - GNU screen's own picture is right here, but screen passes the
//    insertion on to the terminal it runs in: inside tmux a user sees
//    tmux's fault. (The harness reads screen's picture, redrawn.)
//
// Background colour erase:
//  - EL, ED, ECH, ICH and DCH fill with the current background on all but
//    GNU screen, which fills with the default background (its defbce is
//    off).
//  - IL, and LF or RI that scroll, fill the new row with the current
//    background in libvterm, tmux, xterm, VTE and the console; screen and
//    kitty fill it with the default background, kitty although its users
//    set TERM=xterm-256color, whose entry claims bce. Erasing that row (EL)
//    fills it with the colour in kitty too.
//  - With reverse video set, libvterm and kitty give those cells reverse
//    video; the others do not.
//
// The pending wrap (the last column written):
//  - Shared: the cursor shows in the last column; a further character
//    wraps; CR, CUP (even to the same cell) end the wait; SGR and DECTCEM
//    keep it.
//  - BS and CUB: libvterm, xterm, VTE and the console step back from the
//    last column, tmux, screen and kitty stay in it (the next character
//    overwrites it).
//  - LF and CUD: tmux and screen keep the wrap pending, so the next
//    character goes to the start of the row after; the others write it in
//    the last column. CUU the same in screen.
//  - EL: tmux, VTE and kitty leave the last cell as it is; tmux does for
//    ICH, DCH and ECH too.
//  - TAB: screen wraps first. DECSC and DECRC: tmux forgets the wait.
//
// Colours: the Linux console has no default colours but light grey on
// black, and shows reverse video as the two colours swapped; it is held to
// the others' screens in those terms (AsShownBy).

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "needs_emulators.h"
#include "emulator_session.h"
#include "expected_screen.h"
#include "pinned_versions.h"

namespace morvel::emulators {
namespace {

using enum EmulatorKind;

struct Outcome {
  std::vector<EmulatorKind> kinds;
  ExpectedScreen screen;
};

struct Fact {
  std::string name;
  int rows;
  int columns;
  std::string bytes;
  std::vector<Outcome> outcomes;  // every emulator in one of them
};
void PrintTo(const Fact& f, std::ostream* out) { *out << f.name; }

class Facts : public ::testing::TestWithParam<Fact> {};

TEST_P(Facts, EachEmulatorShowsItsOutcome) {
  const Fact& fact = GetParam();
  std::vector<EmulatorKind> kinds;
  std::vector<const ExpectedScreen*> expected;
  for (const Outcome& outcome : fact.outcomes) {
    for (EmulatorKind kind : outcome.kinds) {
      kinds.push_back(kind);
      expected.push_back(&outcome.screen);
    }
  }
  ASSERT_EQ(std::set<EmulatorKind>(kinds.begin(), kinds.end()).size(), kAllEmulators.size())
      << "every emulator once";
  MORVEL_NEEDS_EMULATORS(kinds);
  const std::vector<Screenshot> shots = ReplayEach(kinds, fact.rows, fact.columns, fact.bytes);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_TRUE(Shows(kinds[i], shots[i], Build(*expected[i], fact.rows, fact.columns)))
        << VersionChange(kinds[i]);
  }
}

// The facts hold for the versions they were established on: an upgrade says
// which emulator moved, and from what to what, before any fact fails on it.
TEST(PinnedVersions, AreTheInstalledOnes) {
  const std::vector<EmulatorKind> all(kAllEmulators.begin(), kAllEmulators.end());
  MORVEL_NEEDS_EMULATORS(all);
  for (EmulatorKind kind : kAllEmulators) EXPECT_EQ(VersionChange(kind), "");
}

const std::vector<EmulatorKind> kAll = {Libvterm, Tmux, Screen, Xterm, Vte, Kitty, LinuxConsole};

// Eight rows "r0" to "r7" on a cleared screen, for the region facts: the
// region is rows 3 to 6.
std::string EightRows() {
  std::string bytes = "\x1b[2J";
  for (int r = 0; r < 8; ++r) {
    bytes += "\x1b[" + std::to_string(r + 1) + ";1Hr" + std::to_string(r);
  }
  return bytes + "\x1b[3;6r";
}
std::vector<std::string> EightRowsWith(int row, const std::string& text) {
  std::vector<std::string> rows;
  for (int r = 0; r < 8; ++r) rows.push_back("r" + std::to_string(r));
  rows[static_cast<std::size_t>(row)] = text;
  return rows;
}

// "abcdefghijkl" on a cleared row, the cursor at `column` (from 1), then `op`.
std::string Letters(int column, const std::string& op) {
  return "\x1b[2J\x1b[Habcdefghijkl\x1b[1;" + std::to_string(column) + "H" + op;
}

INSTANTIATE_TEST_SUITE_P(
    Emulators, Facts,
    ::testing::Values(
        // --- the scroll region
        Fact{"OneRowRegionIgnored",
             8,
             6,
             EightRows() + "\x1b[8;4H\x1b[5;5rX\x1b[6;1H\nY",
             {{{Tmux, Screen, Xterm, Kitty, LinuxConsole},
               {{"r0", "r1", "r3", "r4", "r5", "Y", "r6", "r7 X"}, {}, 5, 1}},
              {{Libvterm, Vte}, {{"X0", "r1", "r2", "r3", "r4", "r5", "Y6", "r7"}, {}, 6, 1}}}},
        Fact{"RegionPastTheLastRow",
             8,
             6,
             EightRows() + "\x1b[3;20r\x1b[8;1H\nX",
             {{{Libvterm, Tmux, Xterm, Vte, Kitty},
               {{"r0", "r1", "r3", "r4", "r5", "r6", "r7", "X"}, {}, 7, 1}},
              {{Screen, LinuxConsole}, {EightRowsWith(7, "X7"), {}, 7, 1}}}},
        Fact{"CudThroughTheBottomMargin",
             8,
             6,
             EightRows() + "\x1b[4;1H\x1b[5BX",
             {{{Tmux, Screen, Xterm, Vte, Kitty}, {EightRowsWith(5, "X5"), {}, 5, 1}},
              {{Libvterm, LinuxConsole}, {EightRowsWith(7, "X7"), {}, 7, 1}}}},
        Fact{"CuuFromBelowTheRegion",
             8,
             6,
             EightRows() + "\x1b[8;1H\x1b[7AX",
             {{{Tmux, Screen, Xterm, Vte}, {EightRowsWith(2, "X2"), {}, 2, 1}},
              {{Libvterm, Kitty, LinuxConsole}, {EightRowsWith(0, "X0"), {}, 0, 1}}}},
        Fact{"LineFeedAndCudOnTheLastRowBelowTheRegion",
             8,
             6,
             EightRows() + "\x1b[8;1H\n\x1b[BX",
             {{kAll, {EightRowsWith(7, "X7"), {}, 7, 1}}}},
        Fact{"ScrollUpPastTheRegionsHeight",
             8,
             6,
             EightRows() + "\x1b[8;3H\x1b[9SX",
             {{{Libvterm, Tmux, Screen, Vte, Kitty},
               {{"r0", "r1", "", "", "", "", "r6", "r7X"}, {}, 7, 3}},
              {{Xterm}, {{"", "", "", "", "", "", "", "  X"}, {}, 7, 3}},
              {{LinuxConsole}, {EightRowsWith(7, "r7X"), {}, 7, 3}}}},
        Fact{"DeleteLineBelowTheRegion",
             8,
             6,
             EightRows() + "\x1b[7;3H\x1b[MX",
             {{{Libvterm, Screen, Xterm, Vte, Kitty, LinuxConsole},
               {EightRowsWith(6, "r6X"), {}, 6, 3}},
              {{Tmux}, {{"r0", "r1", "r2", "r3", "r4", "r5", "r7X", ""}, {}, 6, 3}}}},
        Fact{"InsertLineMovesXtermsCursorToTheLeft",
             8,
             6,
             EightRows() + "\x1b[4;3H\x1b[LX",
             {{{Libvterm, Tmux, Screen, LinuxConsole},
               {{"r0", "r1", "r2", "  X", "r3", "r4", "r6", "r7"}, {}, 3, 3}},
              {{Xterm, Vte, Kitty}, {{"r0", "r1", "r2", "X", "r3", "r4", "r6", "r7"}, {}, 3, 1}}}},
        // --- inserting and deleting characters: the rest from column 3 is 10
        Fact{"InsertHalfTheRest",
             1,
             12,
             Letters(3, "\x1b[5@"),
             {{kAll, {{"ab     cdefg"}, {}, 0, 2}}}},
        Fact{"InsertMoreThanHalfTheRest",
             1,
             12,
             Letters(3, "\x1b[7@"),
             {{{Libvterm, Screen, Xterm, Vte, Kitty, LinuxConsole}, {{"ab       cde"}, {}, 0, 2}},
              {{Tmux}, {{"ab   fghicde"}, {}, 0, 2}}}},
        Fact{"InsertTheWholeRest",
             1,
             12,
             Letters(3, "\x1b[10@"),
             {{{Libvterm, Screen, Xterm, Vte, Kitty, LinuxConsole}, {{"ab"}, {}, 0, 2}},
              {{Tmux}, {{"abcdefghijkl"}, {}, 0, 2}}}},
        Fact{"InsertAtTheLastColumn",
             1,
             12,
             Letters(12, "\x1b[5@"),
             {{kAll, {{"abcdefghijk"}, {}, 0, 11}}}},
        Fact{"DeleteMoreThanHalfTheRest",
             1,
             12,
             Letters(3, "\x1b[7P"),
             {{kAll, {{"abjkl"}, {}, 0, 2}}}},
        Fact{"DeleteTheWholeRest", 1, 12, Letters(3, "\x1b[20P"), {{kAll, {{"ab"}, {}, 0, 2}}}},
        // --- background colour erase
        Fact{"InsertedCellsTakeTheBackground",
             1,
             12,
             Letters(3, "\x1b[41m\x1b[3@\x1b[0m"),
             {{{Libvterm, Tmux, Xterm, Vte, Kitty, LinuxConsole},
               {{"ab   cdefghi"}, {"..rrr"}, 0, 2}},
              {{Screen}, {{"ab   cdefghi"}, {}, 0, 2}}}},
        Fact{"DeletedCellsLeaveTheBackground",
             1,
             12,
             Letters(3, "\x1b[41m\x1b[3P\x1b[0m"),
             {{{Libvterm, Tmux, Xterm, Vte, Kitty, LinuxConsole},
               {{"abfghijkl"}, {".........rrr"}, 0, 2}},
              {{Screen}, {{"abfghijkl"}, {}, 0, 2}}}},
        Fact{"ErasedCharactersTakeTheBackground",
             1,
             12,
             Letters(3, "\x1b[41m\x1b[3X\x1b[0m"),
             {{{Libvterm, Tmux, Xterm, Vte, Kitty, LinuxConsole},
               {{"ab   fghijkl"}, {"..rrr"}, 0, 2}},
              {{Screen}, {{"ab   fghijkl"}, {}, 0, 2}}}},
        Fact{"ScrolledInRowTakesTheBackground",
             8,
             6,
             EightRows() + "\x1b[6;1H\x1b[41m\n\x1b[0m",
             {{{Libvterm, Tmux, Xterm, Vte, LinuxConsole},
               {{"r0", "r1", "r3", "r4", "r5", "", "r6", "r7"},
                {"", "", "", "", "", "rrrrrr"},
                5,
                0}},
              {{Screen, Kitty}, {{"r0", "r1", "r3", "r4", "r5", "", "r6", "r7"}, {}, 5, 0}}}},
        // Erasing the row a scroll brought in fills it with the colour on
        // every terminal with background colour erase, kitty too.
        Fact{"ScrolledInRowErasedTakesTheBackground",
             8,
             6,
             EightRows() + "\x1b[6;1H\x1b[41m\n\x1b[K\x1b[0m",
             {{{Libvterm, Tmux, Xterm, Vte, Kitty, LinuxConsole},
               {{"r0", "r1", "r3", "r4", "r5", "", "r6", "r7"},
                {"", "", "", "", "", "rrrrrr"},
                5,
                0}},
              {{Screen}, {{"r0", "r1", "r3", "r4", "r5", "", "r6", "r7"}, {}, 5, 0}}}},
        Fact{"InsertedLineTakesTheBackground",
             8,
             6,
             EightRows() + "\x1b[4;1H\x1b[41m\x1b[L\x1b[0m",
             {{{Libvterm, Tmux, Xterm, Vte, LinuxConsole},
               {{"r0", "r1", "r2", "", "r3", "r4", "r6", "r7"}, {"", "", "", "rrrrrr"}, 3, 0}},
              {{Screen, Kitty}, {{"r0", "r1", "r2", "", "r3", "r4", "r6", "r7"}, {}, 3, 0}}}},
        Fact{"EraseInReverseVideo",
             1,
             12,
             Letters(3, "\x1b[7m\x1b[K\x1b[0m"),
             {{{Tmux, Screen, Xterm, Vte, LinuxConsole}, {{"ab"}, {}, 0, 2}},
              {{Libvterm, Kitty}, {{"ab"}, {"..RRRRRRRRRR"}, 0, 2}}}},
        // --- the pending wrap
        Fact{"BackspaceAfterTheLastColumn",
             2,
             4,
             "\x1b[2J\x1b[Habcd\bX",
             {{{Libvterm, Xterm, Vte, LinuxConsole}, {{"abXd"}, {}, 0, 3}},
              {{Tmux, Screen, Kitty}, {{"abcX"}, {}, 0, 3}}}},
        Fact{"LineFeedAfterTheLastColumn",
             3,
             4,
             "\x1b[2J\x1b[Habcd\nX",
             {{{Libvterm, Xterm, Vte, Kitty, LinuxConsole}, {{"abcd", "   X"}, {}, 1, 3}},
              {{Tmux, Screen}, {{"abcd", "", "X"}, {}, 2, 1}}}},
        Fact{"EraseAfterTheLastColumn",
             2,
             4,
             "\x1b[2J\x1b[Habcd\x1b[K",
             {{{Libvterm, Screen, Xterm, LinuxConsole}, {{"abc"}, {}, 0, 3}},
              {{Tmux, Vte, Kitty}, {{"abcd"}, {}, 0, 3}}}},
        Fact{"CarriageReturnOrCupAfterTheLastColumn",
             2,
             4,
             "\x1b[2J\x1b[Habcd\rX\x1b[2;1Hefgh\x1b[2;4HY",
             {{kAll, {{"Xbcd", "efgY"}, {}, 1, 3}}}}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace morvel::emulators
