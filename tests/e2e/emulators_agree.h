#pragma once

// Whether real terminals show what the session's libvterm shows: the whole
// transcript of the session replayed into a fresh libvterm, tmux, GNU
// screen, xterm, VTE, kitty and the Linux console at the session's size, each
// screen compared with the live one (glyphs, colours, reverse video, cursor
// and its visibility), in the terms each can show (AsShownBy).
//
// A recording is replayed only into the emulators that its TERM is meant for
// (EmulatorsHonouring): when the terminfo entry has background colour erase,
// the program may rely on it, and GNU screen (which has none) is left out;
// VTE, kitty and the console get the recordings made under their users' TERMs,
// when their windows can have every size the session had (TakesSize).
//
// MORVEL_REPLAY_INTO=libvterm replays into libvterm alone (the label e2e),
// =terminals into the real terminals alone (the label terminals); a real
// terminal missing skips the test or fails it (availability.h).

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
