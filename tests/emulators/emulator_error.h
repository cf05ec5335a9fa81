#pragma once

// The one way the harness fails: an emulator that is missing, does not start
// or does not answer in time. Never a reason to skip a test: the message says
// what to install or what went wrong.

#include <stdexcept>

#include "waiting.h"

namespace morvel::emulators {

struct EmulatorError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace morvel::emulators
