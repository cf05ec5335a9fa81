#pragma once

// What the pieces of keyboard input mean once the decoder has cut them out of
// the byte stream: single bytes, Alt with a byte, and complete CSI and SS3
// sequences (their parameter bytes and final byte) named as keys.

#include <cstdint>
#include <string_view>

#include "console/keyboard/key.h"

namespace morvel::console::keys {

inline constexpr Key kUnknown = Key::Ext(ExtendedKey::Unknown);

// A byte on its own: the control characters are characters, and both DEL and
// BS are Backspace (character 8), whichever of the two the terminal sends.
Key PlainByte(std::uint8_t byte);
// ESC followed by a byte (or a character 128..255): Alt with that character;
// Alt+Backspace is the extended key, as Backspace has no character of its own.
Key AltByte(std::uint8_t byte);

// ESC [ params final, with no intermediate bytes; Unknown where it names no
// key this program knows.
Key CsiKey(std::string_view params, char final);
// rxvt's ESC [ n $ (Shift with an editing or function key).
Key RxvtShiftKey(std::string_view params);
// ESC O params final.
Key Ss3Key(std::string_view params, char final);
// The Linux console's ESC [ [ final (F1 to F5).
Key LinuxFunctionKey(char final);

// Whether ESC [ params final, with no intermediate bytes, is something a
// terminal sends on its own (a reply, a report, a mouse or focus event, a
// paste's bracket) rather than a key: dropped, not refused. The rules are
// the decoder's (key_decoder.cpp).
bool IsTerminalReport(std::string_view params, char final);

}  // namespace morvel::console::keys
