#pragma once

// Helpers for the key decoder's tests: readable keys and byte strings in
// failure messages, and decoding a whole input at once.

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard/key.h"
#include "console/keyboard/key_decoder.h"

namespace morvel::console {

inline const char* ExtendedKeyName(ExtendedKey k) {
  static constexpr const char* kNames[] = {
      "Up",     "Down", "Left", "Right", "Home",  "End", "PageUp",    "PageDown", "Insert",
      "Delete", "F1",   "F2",   "F3",    "F4",    "F5",  "F6",        "F7",       "F8",
      "F9",     "F10",  "F11",  "F12",   "Enter", "Tab", "Backspace", "Alt",      "Unknown"};
  return kNames[static_cast<int>(k)];
}

inline void PrintTo(const Key& key, std::ostream* os) {
  if (!key.extended) {
    *os << "Char(" << static_cast<int>(key.code) << ")";
    return;
  }
  if (key.ext == ExtendedKey::Alt) {
    *os << "AltChar(" << static_cast<int>(key.code) << ")";
    if (key.modifiers != kAlt) *os << " modifiers " << static_cast<int>(key.modifiers);
    return;
  }
  if (key.modifiers & kCtrl) *os << "Ctrl+";
  if (key.modifiers & kAlt) *os << "Alt+";
  if (key.modifiers & kShift) *os << "Shift+";
  *os << ExtendedKeyName(key.ext);
  if (key.code != 0) *os << " code " << static_cast<int>(key.code);
}

// The bytes with the invisible ones escaped, for naming a case.
inline std::string Visible(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1B) {
      out += "ESC ";
    } else if (b < 0x20 || b >= 0x7F) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

inline std::vector<Key> TakeAll(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (auto key = decoder.Take()) keys.push_back(*key);
  return keys;
}

// Feeds the bytes in one read, then lets the keyboard go idle long enough
// for anything held to be decoded.
inline std::vector<Key> DecodeAll(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  decoder.Idle(kDefaultEscapeWait);
  return TakeAll(decoder);
}

inline constexpr Key Ch(char c) { return Key::Char(static_cast<std::uint8_t>(c)); }
inline constexpr Key kUnknownKey = Key::Ext(ExtendedKey::Unknown);

}  // namespace morvel::console
