#pragma once

// The versions of the emulators that the facts about them were established
// on (known_disagreements_test.cpp, shared_behaviour_test.cpp), and the ones
// installed here, so that a fact that no longer holds after an upgrade says
// which emulator moved, from which version to which, rather than only that
// a screen differs.

#include <optional>
#include <string>

#include "emulator_session.h"

namespace morvel::emulators {

// "3.3a" for tmux: the version the facts hold for (a prefix of the version's
// numbers: VTE "0.70" is any 0.70.x).
std::string PinnedVersionOf(EmulatorKind kind);

// The version installed here, as the emulator tells it; none when it cannot
// be told (the emulator missing).
std::optional<std::string> InstalledVersionOf(EmulatorKind kind);

// Whether `installed` is a version `pinned` names: its numbers start with
// the pinned ones, leading zeros aside ("4.09.00" is 4.9.0).
bool IsPinnedVersion(const std::string& pinned, const std::string& installed);

// Empty while the installed version is the pinned one; else a sentence such
// as "tmux 3.4 is installed, the facts were established on tmux 3.3a".
std::string VersionChange(EmulatorKind kind);

}  // namespace morvel::emulators
