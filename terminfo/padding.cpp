/*
 * Copies a control byte by byte, leaving out each "$<...>" whose inside is only digits, '.', '*'
 * and '/', or empty.
 */
#include "terminfo/padding.h"

namespace morvel::terminfo {

std::string WithoutPadding(std::string_view text) {
  // Most controls have no padding at all.
  if (text.find("$<") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      const std::size_t close = text.find('>', i + 2);
      if (close != std::string_view::npos &&
          text.substr(i + 2, close - i - 2).find_first_not_of("0123456789.*/") ==
              std::string_view::npos) {
        // The loop's ++i then steps past the '>', so "a$<5>b" gives "ab".
        i = close;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace morvel::terminfo
