#pragma once

// Whether the emulators can run on this machine, and what a test does when
// one cannot. libvterm is linked in; tmux, GNU screen (inside tmux), xterm
// and kitty (on Xvfb), VTE's host program (built only where libvte-2.91-dev
// was found) and the Linux console's machine (QEMU, a kernel in /boot, a
// static busybox) are looked for as they would be started.
//
// A test that needs a missing one (needs_emulators.h) is skipped, with what
// is missing as its reason, and never passes; in a build where every test
// must run (MORVEL_REQUIRE_ALL_TESTS, which `make test` sets) it fails,
// naming what to install. MORVEL_MISSING_TERMINALS=skip or =fail overrides
// the build's choice.

#include <string>
#include <vector>

#include "emulator_session.h"

namespace morvel::emulators {

// What `kind` lacks here, one piece each ("tmux is not installed (Debian
// package tmux)"); empty when it can run.
std::vector<std::string> MissingFor(EmulatorKind kind);

// What all of `kinds` lack, in one sentence; empty when each can run.
std::string MissingFrom(const std::vector<EmulatorKind>& kinds);

// Whether a missing emulator skips the test rather than fails it.
bool MissingTerminalsSkip();

}  // namespace morvel::emulators
