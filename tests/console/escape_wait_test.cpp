// ESCDELAY as the program reads it: milliseconds in decimal digits, from 0 to
// the longest wait; anything else leaves the default.

#include "console/keyboard/escape_wait.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace morvel::console {
namespace {

using std::chrono::milliseconds;

// Tries the parser on plain strings, then the reader that takes its text from the environment,
// where a missing variable and a refused text both give the default.
TEST(EscapeDelay, IsMillisecondsInDecimalDigits) {
  // The upper limit is inclusive. "0100" is 100, not octal 64, and the twenty-digit number must be
  // refused, not wrapped into range.
  const struct {
    const char* text;
    std::optional<milliseconds> wait;
  } cases[] = {
      {"25", milliseconds(25)},
      {"0", milliseconds(0)},
      {"1000", milliseconds(1000)},
      {"0100", milliseconds(100)},
      {"10000", milliseconds(10000)},
      {"10001", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5ms", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseEscapeDelay(c.text), c.wait) << '"' << c.text << '"';
  }
}

TEST(EscapeDelay, FromTheEnvironmentOrTheDefault) {
  const char* saved = getenv("ESCDELAY");
  // Copied, because the pointer from getenv may no longer be valid once the variable is changed.
  const std::optional<std::string> keep = saved ? std::optional<std::string>(saved) : std::nullopt;
  unsetenv("ESCDELAY");
  EXPECT_EQ(EscapeWaitFromEnvironment(), kDefaultEscapeWait);
  setenv("ESCDELAY", "120", 1);
  EXPECT_EQ(EscapeWaitFromEnvironment(), milliseconds(120));
  setenv("ESCDELAY", "soon", 1);
  EXPECT_EQ(EscapeWaitFromEnvironment(), kDefaultEscapeWait);
  // A variable that was absent is removed again, not left empty.
  if (keep) {
    setenv("ESCDELAY", keep->c_str(), 1);
  } else {
    unsetenv("ESCDELAY");
  }
}

}  // namespace
}  // namespace morvel::console
