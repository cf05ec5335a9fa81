#pragma once

// What a test does when an emulator it replays into cannot run here: skips
// or fails, as availability.h says.

#include <gtest/gtest.h>

#include <string>

#include "availability.h"

namespace morvel::emulators {

// Marks the running test skipped for `reason`; it goes on, and still fails
// if a check after this fails.
inline void SkipTest(const std::string& reason) { GTEST_SKIP() << reason; }

}  // namespace morvel::emulators

// At the start of a test that replays into `kinds`: skips it or fails it
// when one of them cannot run here.
#define MORVEL_NEEDS_EMULATORS(kinds)                                                  \
  do {                                                                                 \
    const std::string morvel_missing = ::morvel::emulators::MissingFrom(kinds);        \
    if (!morvel_missing.empty()) {                                                     \
      if (::morvel::emulators::MissingTerminalsSkip()) GTEST_SKIP() << morvel_missing; \
      FAIL() << morvel_missing;                                                        \
    }                                                                                  \
  } while (false)
