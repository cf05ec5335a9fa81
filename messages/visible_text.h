#pragma once

// What a message shows of text that came from outside the program (an
// argument, a file name, TERM, a line of a file): never a byte that the
// terminal would act on, and never more than a few rows of it. Both
// programs' messages go out through VisibleText, each as one line; the values
// they quote are bounded by Shortened or Quoted as they are put in.
//
// The visible form reads back as a shell's $'...' and Python's b'...' read their
// escapes (C's names, and \x with two hexadecimal digits):
//   \a \b \t \n \v \f \r  the controls of those names (7 to 13)
//   \\                    a backslash, so that every escape is one
//   \xHH                  any other control (0 to 31, 127), each byte of a
//                         C1 control (U+0080 to U+009F, two bytes in UTF-8)
//                         and each byte that is not part of valid UTF-8
// Everything else, printable ASCII and valid UTF-8, is shown as it is.

#include <cstddef>
#include <string>
#include <string_view>

namespace morvel::messages {

// The most characters a quoted value takes, as VisibleText shows it.
inline constexpr std::size_t kLongestShownValue = 200;

// `text` with every control, backslash and invalid byte escaped.
std::string VisibleText(std::string_view text);

// `value` as it is when VisibleText shows it in at most kLongestShownValue
// characters; otherwise its start and its end with "..." between them, cut
// between characters, so that VisibleText shows that in at most as many. Not
// yet visible: the message it goes into is.
std::string Shortened(std::string_view value);

// Shortened, between single quotes.
std::string Quoted(std::string_view value);

}  // namespace morvel::messages
