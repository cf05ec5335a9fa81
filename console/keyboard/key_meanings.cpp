#include "console/keyboard/key_meanings.h"

#include <array>
#include <cstddef>
#include <optional>

namespace morvel::console::keys {
namespace {

// The numbers of a sequence's parameter bytes: fields split by ';', of which
// only the first ':'-separated part counts (kitty and foot append the event
// type and alternate keys there). An empty field is 0.
struct Params {
  static constexpr std::size_t kMaxFields = 4;
  std::array<unsigned, kMaxFields> values{};
  std::size_t count = 0;
  bool valid = true;  // false: a private marker (< = > ?), a stray byte, too many fields

  unsigned operator[](std::size_t i) const { return i < count ? values[i] : 0; }
};

// Large enough for any code point; larger numbers stop growing here.
constexpr unsigned kNumberCeiling = 0x200000;

Params ParseParams(std::string_view bytes) {
  Params p;
  if (bytes.empty()) return p;
  p.count = 1;
  bool inSubField = false;
  for (char c : bytes) {
    if (c == ';') {
      if (p.count == Params::kMaxFields) {
        p.valid = false;
        return p;
      }
      ++p.count;
      inSubField = false;
    } else if (c == ':') {
      inSubField = true;
    } else if (c >= '0' && c <= '9') {
      if (inSubField) continue;
      unsigned& v = p.values[p.count - 1];
      v = v * 10 + static_cast<unsigned>(c - '0');
      if (v > kNumberCeiling) v = kNumberCeiling;
    } else {
      p.valid = false;
      return p;
    }
  }
  return p;
}

// xterm's modifier parameter is 1 plus the modifier bits. Bits above Ctrl
// (xterm's Meta, kitty's Super, Hyper, Caps Lock and Num Lock) are dropped:
// a locked Caps Lock must not turn Ctrl+Left into an unknown key.
std::optional<std::uint8_t> Modifiers(unsigned parameter) {
  if (parameter <= 1) return std::uint8_t{0};
  if (parameter > 256) return std::nullopt;
  return static_cast<std::uint8_t>((parameter - 1) & (kShift | kAlt | kCtrl));
}

std::optional<ExtendedKey> TildeNumberKey(unsigned n) {
  switch (n) {
    case 1:
    case 7:
      return ExtendedKey::Home;
    case 2:
      return ExtendedKey::Insert;
    case 3:
      return ExtendedKey::Delete;
    case 4:
    case 8:
      return ExtendedKey::End;
    case 5:
      return ExtendedKey::PageUp;
    case 6:
      return ExtendedKey::PageDown;
    case 11:
      return ExtendedKey::F1;
    case 12:
      return ExtendedKey::F2;
    case 13:
      return ExtendedKey::F3;
    case 14:
      return ExtendedKey::F4;
    case 15:
      return ExtendedKey::F5;
    case 17:
      return ExtendedKey::F6;
    case 18:
      return ExtendedKey::F7;
    case 19:
      return ExtendedKey::F8;
    case 20:
      return ExtendedKey::F9;
    case 21:
      return ExtendedKey::F10;
    case 23:
      return ExtendedKey::F11;
    case 24:
      return ExtendedKey::F12;
    default:
      return std::nullopt;
  }
}

// The keys named by a final letter in both CSI and SS3 form.
std::optional<ExtendedKey> LetterKey(char final) {
  switch (final) {
    case 'A':
      return ExtendedKey::Up;
    case 'B':
      return ExtendedKey::Down;
    case 'C':
      return ExtendedKey::Right;
    case 'D':
      return ExtendedKey::Left;
    case 'H':
      return ExtendedKey::Home;
    case 'F':
      return ExtendedKey::End;
    case 'P':
      return ExtendedKey::F1;
    case 'Q':
      return ExtendedKey::F2;
    case 'R':
      return ExtendedKey::F3;
    case 'S':
      return ExtendedKey::F4;
    default:
      return std::nullopt;
  }
}

// rxvt's lower-case arrows: CSI a..d with Shift, SS3 a..d with Ctrl.
std::optional<ExtendedKey> LowerArrowKey(char final) {
  if (final >= 'a' && final <= 'd') return LetterKey(static_cast<char>(final - 'a' + 'A'));
  return std::nullopt;
}

// The modifiers of a letter-final sequence: none (X), "m X" (an old xterm
// form) or "1;m X". A first number other than 1 is not a key: CSI row;col R is
// the terminal's cursor position report, which must not pass for Shift+F3.
std::optional<std::uint8_t> LetterModifiers(const Params& p) {
  if (!p.valid) return std::nullopt;
  switch (p.count) {
    case 0:
      return std::uint8_t{0};
    case 1:
      return Modifiers(p[0]);
    case 2:
      if (p[0] > 1) return std::nullopt;
      return Modifiers(p[1]);
    default:
      return std::nullopt;
  }
}

Key Named(std::optional<ExtendedKey> key, std::optional<std::uint8_t> modifiers) {
  if (!key || !modifiers) return kUnknown;
  return Key::Ext(*key, *modifiers);
}

// A key given by its code point and modifiers, as in CSI code;m u and
// xterm's modifyOtherKeys CSI 27;m;code ~. The result is what the same key
// gives when sent the plain way: Ctrl+A is character 1, Alt+x is Alt with x,
// Shift+Tab and Ctrl+Enter are the extended keys.
Key CodePointKey(unsigned code, std::uint8_t modifiers) {
  const bool alt = (modifiers & kAlt) != 0;
  const auto others = static_cast<std::uint8_t>(modifiers & ~kAlt);
  switch (code) {
    case kEnter:
    case kTab: {
      if (others != 0) {
        return Key::Ext(code == kEnter ? ExtendedKey::Enter : ExtendedKey::Tab, modifiers);
      }
      const auto c = static_cast<std::uint8_t>(code);
      return alt ? AltByte(c) : Key::Char(c);
    }
    case kBackspace:
    case 0x7F:
      return modifiers == 0 ? Key::Char(kBackspace) : Key::Ext(ExtendedKey::Backspace, modifiers);
    case kEscape:
      if (others != 0) return kUnknown;
      return alt ? AltByte(kEscape) : Key::Char(kEscape);
    default:
      break;
  }
  if (code > 0xFF) return kUnknown;
  auto c = static_cast<std::uint8_t>(code);
  if ((others & kCtrl) != 0) {
    // Ctrl folds a letter, @ [ \ ] ^ _ and space to its control character,
    // as a terminal does; Ctrl has no other character to give.
    if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
    if (c >= '@' && c <= '_') {
      c = static_cast<std::uint8_t>(c & 0x1F);
    } else if (c == ' ') {
      c = 0;
    } else {
      return kUnknown;
    }
  } else if ((others & kShift) != 0 && c >= 'a' && c <= 'z') {
    c = static_cast<std::uint8_t>(c - 'a' + 'A');
  }
  return alt ? AltByte(c) : PlainByte(c);
}

}  // namespace

Key PlainByte(std::uint8_t byte) {
  if (byte == 0x7F) return Key::Char(kBackspace);
  return Key::Char(byte);
}

Key AltByte(std::uint8_t byte) {
  if (byte == 0x7F || byte == kBackspace) return Key::Ext(ExtendedKey::Backspace, kAlt);
  return Key::AltChar(byte);
}

Key CsiKey(std::string_view params, char final) {
  const Params p = ParseParams(params);
  if (!p.valid) return kUnknown;
  switch (final) {
    case '~':
      if (p.count == 3 && p[0] == 27) {
        const auto modifiers = Modifiers(p[1]);
        return modifiers ? CodePointKey(p[2], *modifiers) : kUnknown;
      }
      if (p.count == 1) return Named(TildeNumberKey(p[0]), std::uint8_t{0});
      if (p.count == 2) return Named(TildeNumberKey(p[0]), Modifiers(p[1]));
      return kUnknown;
    case '^':  // rxvt: Ctrl
      if (p.count != 1) return kUnknown;
      return Named(TildeNumberKey(p[0]), kCtrl);
    case '@':  // rxvt: Ctrl+Shift
      if (p.count != 1) return kUnknown;
      return Named(TildeNumberKey(p[0]), static_cast<std::uint8_t>(kCtrl | kShift));
    case 'u': {
      if (p.count < 1 || p.count > 3 || p[0] == 0) return kUnknown;
      const auto modifiers = Modifiers(p[1]);
      return modifiers ? CodePointKey(p[0], *modifiers) : kUnknown;
    }
    case 'Z': {
      const auto modifiers = LetterModifiers(p);
      if (!modifiers) return kUnknown;
      return Key::Ext(ExtendedKey::Tab, static_cast<std::uint8_t>(*modifiers | kShift));
    }
    default:
      break;
  }
  if (const auto arrow = LowerArrowKey(final)) {
    return p.count == 0 ? Key::Ext(*arrow, kShift) : kUnknown;
  }
  return Named(LetterKey(final), LetterModifiers(p));
}

Key RxvtShiftKey(std::string_view params) {
  const Params p = ParseParams(params);
  if (!p.valid || p.count != 1) return kUnknown;
  return Named(TildeNumberKey(p[0]), kShift);
}

Key Ss3Key(std::string_view params, char final) {
  const Params p = ParseParams(params);
  if (!p.valid) return kUnknown;
  if (p.count == 0) {
    if (const auto arrow = LowerArrowKey(final)) return Key::Ext(*arrow, kCtrl);
    // The numeric keypad in application mode, left on by some other program:
    // its keys still type what is printed on them.
    if (final == 'M') return Key::Char(kEnter);
    if (final == 'X') return Key::Char('=');
    if (final >= 'j' && final <= 'y') {
      static constexpr std::string_view kKeypad = "*+,-./0123456789";
      return Key::Char(static_cast<std::uint8_t>(kKeypad[static_cast<std::size_t>(final - 'j')]));
    }
  }
  return Named(LetterKey(final), LetterModifiers(p));
}

bool IsTerminalReport(std::string_view params, char final) {
  // A private marker first: device attributes (? and >), SGR mouse (<),
  // mode and cursor reports with '?', kitty's keyboard flags.
  if (!params.empty() && params[0] >= '<' && params[0] <= '?') return true;
  switch (final) {
    case 'I':  // focus in
    case 'O':  // focus out
    case 'n':  // a status report
    case 't':  // a window report
      return true;
    case 'M':  // with parameters: the decimal mouse report (CSI M alone is X10's)
      return !params.empty();
    default:
      break;
  }
  const Params p = ParseParams(params);
  if (!p.valid) return false;
  if (final == '~') return p.count == 1 && (p[0] == 200 || p[0] == 201);  // a paste's brackets
  if (final != 'R' || p.count < 2 || p[0] == 0) return false;
  // row;col R is the cursor position, except 1;m R with an xterm modifier
  // number (2 to 16: Shift, Alt, Ctrl, Meta), which is F3 with modifiers.
  const bool modifiedF3 = p.count == 2 && p[0] == 1 && p[1] >= 2 && p[1] <= 16;
  return !modifiedF3;
}

Key LinuxFunctionKey(char final) {
  static constexpr std::array<ExtendedKey, 5> kKeys = {
      ExtendedKey::F1, ExtendedKey::F2, ExtendedKey::F3, ExtendedKey::F4, ExtendedKey::F5};
  if (final >= 'A' && final <= 'E') return Key::Ext(kKeys[static_cast<std::size_t>(final - 'A')]);
  return kUnknown;
}

}  // namespace morvel::console::keys
