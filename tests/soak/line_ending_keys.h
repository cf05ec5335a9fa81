#pragma once

// Whether the keys the soak sends may end the answer line, read by the soak
// itself and not by the program: from the keys the answer line takes (Enter
// ends it, and Ctrl+M, which is Enter; Ctrl+C breaks it) and the forms a
// terminal sends keys in (control characters; Esc and a character for Alt;
// CSI and SS3 sequences, as seven-bit escapes or as C1 characters in UTF-8,
// the CSI u and modifyOtherKeys reports of a key with modifiers; the
// strings of a terminal's reply up to their end), with the program's escape
// wait: a sequence whose rest comes later than the wait is dropped up to the
// byte that ends it, and a reply left open ends when the keyboard goes idle.
//
// Where a reading is unsure (Shift+Enter, Alt with Enter, Ctrl with c or m
// and more modifiers, a line end inside a reply), the keys may end the line:
// the soak sends only bytes that surely do not, so that a program that ends
// the line on any of them is caught.

#include <string>
#include <string_view>
#include <vector>

namespace morvel::soak {

// The program's escape wait, as its manual gives it: the soak sets no
// ESCDELAY, and its pauses stay well clear of it either way.
inline constexpr int kEscapeWaitMs = 500;

// Whether the writes, each followed by its pause, may end the answer line;
// the keyboard goes idle after the last.
bool MayEndAnswerLine(const std::vector<std::string>& writes, const std::vector<int>& pausesMs);
// The same for bytes that come in one write.
bool MayEndAnswerLine(std::string_view bytes);

}  // namespace morvel::soak
