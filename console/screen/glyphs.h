#pragma once

// What each byte looks like on the terminal. Every byte 0..255 is exactly one
// visible, single-width cell, sent as UTF-8, so no byte the user types or the
// program writes can reach the terminal as a control character:
//   0           a blank
//   1..31       the classic PC pictures (smileys, card suits, arrows, ...)
//   32..126     themselves
//   127         the house sign
//   128..159    U+FFFD, the replacement character: these are the C1 controls,
//               which a terminal would act on if they were sent raw
//   160..255    U+00A0..U+00FF, the Latin-1 characters the keyboard delivers,
//               but for the soft hyphen (173), which some terminals (kitty)
//               draw in no cell at all: it shows as the hyphen it stands for

#include <cstdint>
#include <string>
#include <string_view>

namespace morvel::console {

// The Unicode code point shown for `byte`.
char32_t GlyphCodePoint(std::uint8_t byte);

// The UTF-8 bytes that draw `byte` (one to three bytes).
std::string_view GlyphBytes(std::uint8_t byte);

// Appends the glyphs of every byte of `text`.
void AppendGlyphs(std::string& out, std::string_view text);

}  // namespace morvel::console
