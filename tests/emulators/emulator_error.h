#pragma once

// The one way the harness fails: an emulator that is missing, does not start
// or does not answer in time. Never a reason to skip a test: the message says
// what to install or what went wrong.

#include <chrono>
#include <stdexcept>

namespace morvel::emulators {

struct EmulatorError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;
using Deadline = Clock::time_point;

inline Deadline After(Millis wait) { return Clock::now() + wait; }
// What is left until `deadline`, for poll(): 0 once it has passed.
inline int MillisLeft(Deadline deadline) {
  const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left + 1);
}

}  // namespace morvel::emulators
