#pragma once

// Deadlines, and waiting for a condition that nothing announces.

#include <algorithm>
#include <chrono>
#include <thread>

namespace morvel::emulators {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;
using Deadline = Clock::time_point;

inline Deadline After(Millis wait) { return Clock::now() + wait; }
// What is left until `deadline`, for poll(): 0 once it has passed.
inline int MillisLeft(Deadline deadline) {
  const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left + 1);
}

// Checks `condition` until it holds or `deadline` passes, a little less
// often as the wait grows; returns whether it held. Only for conditions that
// no descriptor or answer tells of.
template <typename Condition>
bool PollUntil(Condition condition, Deadline deadline) {
  std::chrono::microseconds pause{200};
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(8000));
  }
  return true;
}

}  // namespace morvel::emulators
