// Which emulators a recording may be replayed into, from what its TERM's
// terminfo entry claims.

#include <gtest/gtest.h>

#include <vector>

#include "emulator_error.h"
#include "terminfo.h"

namespace morvel::emulators {
namespace {

using enum EmulatorKind;

TEST(RecordingTerms, BackColourEraseAsTerminfoSaysIt) {
  EXPECT_TRUE(TerminfoHasBackColourErase("xterm-256color"));
  EXPECT_TRUE(TerminfoHasBackColourErase("linux"));
  EXPECT_FALSE(TerminfoHasBackColourErase("screen-256color"));
  EXPECT_FALSE(TerminfoHasBackColourErase("vt100"));
}

// A program may rely on what its TERM claims: GNU screen, which has no
// background colour erase, cannot show a recording that relies on it. VTE,
// kitty and the Linux console show what is recorded under their users' TERMs.
TEST(RecordingTerms, EachEmulatorGetsTheRecordingsItsUsersMake) {
  EXPECT_EQ(EmulatorsHonouring("xterm-256color"),
            (std::vector<EmulatorKind>{Libvterm, Tmux, Xterm, Vte, Kitty}));
  EXPECT_EQ(EmulatorsHonouring("screen-256color"),
            (std::vector<EmulatorKind>{Libvterm, Tmux, Screen, Xterm}));
  EXPECT_EQ(EmulatorsHonouring("xterm-kitty"),
            (std::vector<EmulatorKind>{Libvterm, Tmux, Screen, Xterm, Kitty}));
  EXPECT_EQ(EmulatorsHonouring("linux"),
            (std::vector<EmulatorKind>{Libvterm, Tmux, Xterm, LinuxConsole}));
}

TEST(RecordingTerms, AnUnknownTermIsAnError) {
  EXPECT_THROW(TerminfoHasBackColourErase("no-such-terminal-here"), EmulatorError);
}

}  // namespace
}  // namespace morvel::emulators
