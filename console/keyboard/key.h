#pragma once

// A keystroke as the program sees it, whatever bytes the terminal sent for it.
// Characters are one byte (0 to 255): the control characters arrive as their
// codes (Enter is 13, Tab 9, Esc 27, Backspace 8), and code points U+00A0 to
// U+00FF as 160 to 255 (the C1 controls, U+0080 to U+009F, are no keys).
// Everything else a keyboard has is an extended key, with the modifiers held
// down.

#include <cstdint>

namespace morvel::console {

enum class ExtendedKey : std::uint8_t {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Enter,      // only with a modifier (Ctrl+Enter); a plain Enter is character 13
  Tab,        // only with a modifier (Shift+Tab); a plain Tab is character 9
  Backspace,  // only with a modifier (Alt+Backspace)
  Alt,        // Alt with a character key: `code` holds the character
  Unknown,    // a sequence the decoder does not know, or a refused code point
};

// Modifier bits, as xterm numbers them minus one.
inline constexpr std::uint8_t kShift = 1;
inline constexpr std::uint8_t kAlt = 2;
inline constexpr std::uint8_t kCtrl = 4;

struct Key {
  bool extended = false;
  std::uint8_t code = 0;  // the character, when !extended (and for ExtendedKey::Alt)
  ExtendedKey ext = ExtendedKey::Unknown;
  std::uint8_t modifiers = 0;

  static constexpr Key Char(std::uint8_t c) { return Key{false, c, ExtendedKey::Unknown, 0}; }
  static constexpr Key Ext(ExtendedKey k, std::uint8_t mods = 0) { return Key{true, 0, k, mods}; }
  static constexpr Key AltChar(std::uint8_t c) { return Key{true, c, ExtendedKey::Alt, kAlt}; }

  friend constexpr bool operator==(const Key&, const Key&) = default;
};

// Character codes the answer line gives a meaning to.
inline constexpr std::uint8_t kCtrlC = 3;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kLineFeed = 10;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEscape = 27;

}  // namespace morvel::console
