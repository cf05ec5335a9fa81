// What all the emulators show alike for short hand-written byte sequences,
// through the whole harness: if one of these fails, the harness misreads an
// emulator (or the emulator has changed), and no comparison built on it can
// be believed.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "needs_emulators.h"
#include "emulator_session.h"
#include "expected_screen.h"
#include "pinned_versions.h"

namespace morvel::emulators {
namespace {

std::vector<EmulatorKind> AllEmulators() { return {kAllEmulators.begin(), kAllEmulators.end()}; }

struct SharedCase {
  std::string name;
  int rows;
  int columns;
  std::string bytes;
  ExpectedScreen expected;
  // What an emulator without background colour erase shows instead, when
  // that differs.
  std::optional<ExpectedScreen> withoutBackColourErase = std::nullopt;
};
void PrintTo(const SharedCase& c, std::ostream* out) { *out << c.name; }

class Shared : public ::testing::TestWithParam<SharedCase> {};

TEST_P(Shared, EveryEmulatorShowsTheSame) {
  const SharedCase& c = GetParam();
  const std::vector<EmulatorKind> kinds = AllEmulators();
  MORVEL_NEEDS_EMULATORS(kinds);
  const std::vector<Screenshot> shots = ReplayEach(kinds, c.rows, c.columns, c.bytes);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const bool plain = !HasBackColourErase(kinds[i]) && c.withoutBackColourErase;
    EXPECT_TRUE(Shows(kinds[i], shots[i],
                      Build(plain ? *c.withoutBackColourErase : c.expected, c.rows, c.columns)))
        << VersionChange(kinds[i]);
  }
}

constexpr char kClear[] = "\x1b[2J\x1b[H";

// A cell's look as `kind` shows it.
Look ShownLook(EmulatorKind kind, const Look& look) {
  Screenshot one(1, 1);
  one.At(0, 0) = look;
  return AsShownBy(kind, one).At(0, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Emulators, Shared,
    ::testing::Values(
        // Nothing fed: the junk every session starts from, which a missed
        // clear leaves showing.
        SharedCase{"JunkUntilCleared", 3, 10, "", {{"abcdefghij", "klmnopqrst", "uvwxyzabcd"}, {}}},
        SharedCase{"PlainText",
                   3,
                   10,
                   std::string(kClear) + "hello\r\nworld",
                   {{"hello", "world", ""}, {}, 1, 5}},
        SharedCase{"TextAndLabelColours",
                   2,
                   10,
                   std::string(kClear) + "\x1b[0;37;40mtext\x1b[0;30;47mlabel\x1b[0m.",
                   {{"textlabel.", ""}, {"gggglllll."}, 0, 9}},
        SharedCase{"ReverseVideo",
                   2,
                   6,
                   std::string(kClear) + "\x1b[7mab\x1b[27mc\x1b[7m \x1b[0m",
                   {{"abc", ""}, {"RR.R.."}, 0, 4}},
        // The clear and the erases fill with black where the background is
        // erased in the current colour.
        SharedCase{"EraseWithColoursSet",
                   3,
                   6,
                   "\x1b[0;37;40m\x1b[2J\x1b[1;1Hab\x1b[K\x1b[3;4H\x1b[0m\x1b[1K",
                   {{"ab", "", ""}, {"gggggg", "gggggg", "....gg"}, 2, 3},
                   ExpectedScreen{{"ab", "", ""}, {"gg....", "", ""}, 2, 3}},
        SharedCase{"CursorMoves",
                   4,
                   8,
                   std::string(kClear) + "\x1b[3;5HA\x1b[2DB\x1b[AC\x1b[CD\x1b[2BE\rF\bG",
                   {{"", "    C D", "   BA", "G      E"}, {}, 3, 1}},
        SharedCase{"CursorPositionsAndClamps",
                   3,
                   6,
                   std::string(kClear) + "\x1b[2;3HX\x1b[99;99HY\x1b[HZ\x1b[;4HW",
                   {{"Z  W", "  X", "     Y"}, {}, 0, 4}},
        // Line feeds at the bottom of a region scroll it alone; a carriage
        // return and line feed below it move down.
        SharedCase{"ScrollRegionLineFeeds",
                   6,
                   4,
                   std::string(kClear) +
                       "r1\r\nr2\r\nr3\r\nr4\r\nr5\r\nr6\x1b[2;4r\x1b[4;1H\n\nX\x1b[5;1H\nY",
                   {{"r1", "r4", "", "X", "r5", "Y6"}, {}, 5, 1}},
        // Past the last column the cursor shows in it until the next
        // character wraps; a carriage return ends the wait.
        SharedCase{"PendingWrapAtTheLastColumn",
                   3,
                   4,
                   std::string(kClear) + "abcd\x1b[2;1Hefgh\rX\x1b[3;1Hijkl",
                   {{"abcd", "Xfgh", "ijkl"}, {}, 2, 3}},
        SharedCase{"PendingWrapThenACharacter",
                   3,
                   4,
                   std::string(kClear) + "abcdX",
                   {{"abcd", "X", ""}, {}, 1, 1}},
        // (The colour of the row a scroll brings in is not shared: see
        // known_disagreements_test.cpp.)
        SharedCase{"LineFeedOnTheLastRowScrolls",
                   3,
                   4,
                   std::string(kClear) + "\x1b[0;37;40ma\r\nb\r\nc\x1b[0m\n",
                   {{"b", "c", ""}, {"g...", "g...", ""}, 2, 1}},
        SharedCase{"CursorHidden",
                   2,
                   4,
                   std::string(kClear) + "\x1b[?25lab",
                   {{"ab", ""}, {}, 0, 2, false}},
        SharedCase{"CursorHiddenThenShown",
                   2,
                   4,
                   std::string(kClear) + "\x1b[?25lab\x1b[?25h",
                   {{"ab", ""}, {}, 0, 2, true}},
        // The program's own glyphs: the PC pictures, the house, the
        // replacement character, the no-break space and Latin-1.
        SharedCase{"GlyphsBeyondAscii",
                   2,
                   8,
                   std::string(kClear) +
                       "\xe2\x98\xba\xe2\x99\xa5\xe2\x8c\x82\xef\xbf\xbd\xc2\xa0\xc3\xbf<&",
                   {{"\u263A\u2665\u2302\uFFFD\u00A0\u00FF<&", ""}, {}, 0, 7}}),
    [](const auto& test) { return test.param.name; });

// Every capture reads the screen as it is then, in the middle of a session:
// the erased end of a row (which xterm gives only as pixels), inside and
// outside a scroll region, after each change of colour.
TEST(EmulatorSessions, EveryCaptureShowsTheLatestScreen) {
  MORVEL_NEEDS_EMULATORS(AllEmulators());
  for (EmulatorKind kind : kAllEmulators) {
    SCOPED_TRACE(std::string(EmulatorName(kind)) + " " + VersionChange(kind));
    EmulatorSession session(kind, 4, 12);
    session.Feed("\x1b[1;3r");
    for (int colour = 1; colour <= 5; ++colour) {
      const std::string sgr = "\x1b[4" + std::to_string(colour) + "m";
      session.Feed("\x1b[2;1H" + sgr + "\x1b[2K\x1b[4;1H" + sgr + "x\x1b[K\x1b[0m");
      const Screenshot shot = session.Capture();
      const int erased = HasBackColourErase(kind) ? colour : ShownLook(kind, Look{}).bg;
      EXPECT_EQ(shot.At(1, 11).bg, erased) << "inside the region, colour " << colour;
      EXPECT_EQ(shot.At(3, 0), ShownLook(kind, Look{U'x', kDefaultColour, colour, false}));
      EXPECT_EQ(shot.At(3, 11).bg, erased) << "outside the region, colour " << colour;
    }
  }
}

// A window made larger, as a drag would: the program in it is told, and
// the new cells can be reached.
TEST(EmulatorSessions, ResizeReachesTheProgram) {
  MORVEL_NEEDS_EMULATORS(AllEmulators());
  for (EmulatorKind kind : kAllEmulators) {
    SCOPED_TRACE(std::string(EmulatorName(kind)) + " " + VersionChange(kind));
    EmulatorSession session(kind, 5, 20);
    session.Resize(8, 30);
    session.Feed("\x1b[2J\x1b[8;30HX\x1b[1;1H");
    const Screenshot shot = session.Capture();
    ASSERT_EQ(shot.rows, 8);
    ASSERT_EQ(shot.columns, 30);
    LookLegend legend;
    EXPECT_EQ(shot.At(7, 29).ch, U'X') << Picture(shot, legend);
    EXPECT_EQ(shot.cursorRow, 0);
  }
}

// The soak keeps a session of each size open at once: none takes another's
// size.
TEST(EmulatorSessions, SessionsOfDifferentSizesSideBySide) {
  MORVEL_NEEDS_EMULATORS(AllEmulators());
  for (EmulatorKind kind : kAllEmulators) {
    SCOPED_TRACE(std::string(EmulatorName(kind)) + " " + VersionChange(kind));
    EmulatorSession small(kind, 5, 20);
    EmulatorSession large(kind, 10, 40);
    for (EmulatorSession* session : {&small, &large}) {
      const int rows = session->Rows();
      const int columns = session->Columns();
      session->Feed("\x1b[2J\x1b[" + std::to_string(rows) + ";" + std::to_string(columns) + "HX");
      const Screenshot shot = session->Capture();
      ASSERT_EQ(shot.rows, rows);
      ASSERT_EQ(shot.columns, columns);
      EXPECT_EQ(shot.At(rows - 1, columns - 1).ch, U'X');
    }
  }
}

TEST(EmulatorSessions, CaptureInsideASequenceIsRefused) {
  EmulatorSession session(EmulatorKind::Libvterm, 2, 4);
  session.Feed("\x1b[1;");
  EXPECT_THROW(session.Capture(), std::logic_error);
  session.Feed("2H");
  EXPECT_NO_THROW(session.Capture());
}

}  // namespace
}  // namespace morvel::emulators
