#pragma once

// Whether real terminals show what the session's libvterm shows: the whole
// transcript of the session replayed into tmux, GNU screen, xterm and a
// fresh libvterm at the session's size, each screen compared with the live
// one (glyphs, colours, reverse video, cursor and its visibility).
//
// A recording is replayed only into the emulators whose behaviour its TERM
// claims: when the terminfo entry has background colour erase, the program
// may rely on it, and GNU screen (which has none) is left out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator_session.h"
#include "pty_session.h"

namespace morvel::e2e {

// The session must keep its transcript from the start (SessionOptions'
// keepTranscript, as StartMorvel does). Waits for the screen to be quiet
// first.
::testing::AssertionResult EmulatorsAgree(PtySession& session);

inline void ExpectEmulatorsAgree(PtySession& session) { EXPECT_TRUE(EmulatorsAgree(session)); }

}  // namespace morvel::e2e
