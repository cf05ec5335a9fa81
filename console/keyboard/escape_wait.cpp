/*
 * Reads the escape wait from the environment; text the strict parser refuses gives the default.
 */
#include "console/keyboard/escape_wait.h"

#include <cstdlib>

namespace morvel::console {

std::optional<std::chrono::milliseconds> ParseEscapeDelay(std::string_view text) {
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after each digit, so value never exceeds 100009 and no length of text can overflow
    // it.
    if (value > kLongestEscapeWait.count()) return std::nullopt;
  }
  return std::chrono::milliseconds(value);
}

std::chrono::milliseconds EscapeWaitFromEnvironment() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr) return kDefaultEscapeWait;
  // A parsed 0 stands as a zero wait; only nullopt is replaced.
  return ParseEscapeDelay(text).value_or(kDefaultEscapeWait);
}

}  // namespace morvel::console
