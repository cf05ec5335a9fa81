#pragma once

// How long the keyboard must be idle after an Esc before it is the Esc key
// rather than the start of a sequence whose rest is still on its way. A key's
// sequence leaves the terminal in one write, but a link may split it and
// deliver the rest late: over ssh, a jittery link or a lost segment resent
// delays it by tens to hundreds of milliseconds. Too short a wait takes an
// arrow key's Esc for the Esc key, which erases the answer, and types the
// rest; too long a wait makes the Esc key itself slow to act. The user sets
// it as for every program built on ncurses, with ESCDELAY in milliseconds.

#include <chrono>
#include <optional>
#include <string_view>

namespace morvel::console {

// Long enough for a sequence split by a jittery link, and by one segment lost
// and resent on a link of up to some 100 ms round trip, as GNU readline
// waits; an Esc alone then acts within half a second (morvel.1 says why).
inline constexpr std::chrono::milliseconds kDefaultEscapeWait{500};
// The longest wait ESCDELAY may set: past it Esc would seem not to work.
inline constexpr std::chrono::milliseconds kLongestEscapeWait{10000};

// ESCDELAY's value as a wait: a whole number of milliseconds in decimal
// digits, from 0 to kLongestEscapeWait; nothing for anything else (unset,
// empty, signs, blanks, other characters, too large).
std::optional<std::chrono::milliseconds> ParseEscapeDelay(std::string_view text);

// The wait ESCDELAY sets in the environment, else kDefaultEscapeWait.
std::chrono::milliseconds EscapeWaitFromEnvironment();

}  // namespace morvel::console
