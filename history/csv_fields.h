#pragma once

// The pieces of a downloaded CSV line that every file the program reads
// shares: the blanks around a field, the byte-order mark a file may begin
// with, and a field as a message shows it.

#include <string>
#include <string_view>

namespace morvel::history {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Without the blanks and tabs around it.
constexpr std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A field as a message shows it: quoted, and shortened as every value a
// message shows (the message itself shows it without a control).
std::string Shown(std::string_view field);

}  // namespace morvel::history
