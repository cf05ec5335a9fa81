#pragma once

// The pieces of a downloaded CSV line that every file the program reads
// shares: the longest line, its line end, the blanks around a field, the
// byte-order mark a file may begin with, and a field as a message shows it.

#include <cstddef>
#include <string>
#include <string_view>

namespace morvel::history {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// No line of a downloaded series is this long; a longer one is not such a
// file.
inline constexpr std::size_t kLongestLine = 4096;

// The line without the carriage return of its CR LF.
constexpr std::string_view WithoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The faults of a line's end and length, in words naming what the file
// should be (`series`: "rate series", "recession series"). A carriage return
// left within a line, once its CR LF's is gone, ends lines by itself, as in
// a file saved with CR line ends: the whole file is then one line.
std::string CarriageReturnsAloneFault(std::string_view series);
// For a line longer than kLongestLine: the lines of a file ended by carriage
// returns alone make one long line, told as such; a carriage return at its
// very end may still be half of CR LF.
std::string LongLineFault(std::string_view line, std::string_view series);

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
