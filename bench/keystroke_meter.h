#pragma once

// Sends keys to the program one at a time and measures what each costs: the
// bytes and write calls the program made for it (its /proc io counters, which
// move only for the terminal while it edits a line) and the bytes that came
// out of the terminal. Each key is sent alone and its effect waited for: the
// program has read the whole key, has gone back to waiting for the keyboard,
// and everything it wrote has been drawn.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "bench/key_cost.h"
#include "pty_session.h"

namespace morvel::bench {

class KeystrokeMeter {
 public:
  // Keeps the session's transcript from now on, to tell what each key drew.
  explicit KeystrokeMeter(e2e::PtySession& session);

  // Writes `bytes` in one write (a key, or a paste) and waits for the program
  // to have dealt with all of it. Once a key has timed out, the program is
  // taken to be stuck: nothing more is sent and every later figure is a
  // timed-out one, so that a stuck program costs one deadline, not hundreds.
  KeyCost Send(std::string_view bytes);

  // Resizes the window to each of `sizes` in turn, as fast as a drag does,
  // and measures the repaint that follows (and the CPU the whole burst took).
  KeyCost Resize(const std::vector<e2e::CursorPos>& sizes);

  // How long one key may take before its figure is given up.
  static constexpr e2e::Millis kDeadline{3000};

 private:
  // Does `act`, then waits for the program to have read `toRead` more bytes,
  // written `toWrite` more, and settled, and says what it cost.
  KeyCost Measure(const std::function<void()>& act, std::uint64_t toRead, std::uint64_t toWrite);

  e2e::PtySession& session_;
  bool stuck_ = false;
};

// Waits until the program sits in a wait for input with all its output drawn
// and nothing more coming, given the bytes it must have read (and written)
// by then. False when the deadline passes.
bool WaitSettled(e2e::PtySession& session, std::uint64_t readAtLeast, e2e::Millis deadline,
                 std::uint64_t wroteAtLeast = 0);

}  // namespace morvel::bench
