#include "key_spellings.h"

#include <string_view>

namespace morvel::soak {
namespace {

constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kSs3 = "\x1bO";
// xterm's modifier numbers: 1 + Shift 1 + Alt 2 + Ctrl 4.
constexpr int kFirstModifier = 2;
constexpr int kLastModifier = 8;

std::string Number(int n) { return std::to_string(n); }

void AddLetterKeys(std::vector<std::string>& out) {
  // Up Down Right Left Home End, F1..F4.
  for (char final : std::string_view("ABCDHFPQRS")) {
    out.push_back(std::string(kCsi) + final);
    out.push_back(std::string(kSs3) + final);
    for (int m = kFirstModifier; m <= kLastModifier; ++m) {
      out.push_back(std::string(kCsi) + "1;" + Number(m) + final);
      out.push_back(std::string(kCsi) + Number(m) + final);  // old xterm
      out.push_back(std::string(kSs3) + "1;" + Number(m) + final);
      out.push_back(std::string(kSs3) + Number(m) + final);  // konsole
    }
  }
  // rxvt: Shift with CSI, Ctrl with SS3, on the arrows.
  for (char final : std::string_view("abcd")) {
    out.push_back(std::string(kCsi) + final);
    out.push_back(std::string(kSs3) + final);
  }
}

void AddTildeKeys(std::vector<std::string>& out) {
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24}) {
    const std::string base = std::string(kCsi) + Number(n);
    out.push_back(base + "~");
    for (int m = kFirstModifier; m <= kLastModifier; ++m)
      out.push_back(base + ";" + Number(m) + "~");
    out.push_back(base + "^");  // rxvt: Ctrl
    out.push_back(base + "$");  // rxvt: Shift
    out.push_back(base + "@");  // rxvt: Ctrl+Shift
  }
  // The Linux console's F1..F5.
  for (char final : std::string_view("ABCDE")) out.push_back(std::string(kCsi) + "[" + final);
  // Shift+Tab, alone and with more modifiers.
  out.push_back(std::string(kCsi) + "Z");
  out.push_back(std::string(kCsi) + "1;5Z");
}

void AddCodePointKeys(std::vector<std::string>& out) {
  // Letters with Ctrl, Alt and Shift through kitty's CSI u and xterm's
  // modifyOtherKeys; c and m are Ctrl+C and Enter when Ctrl is held.
  for (char c = 'a'; c <= 'z'; ++c) {
    const bool endsLine = c == 'c' || c == 'm';
    for (int m : {1, 2, 3, 5, 7}) {
      if (endsLine && (m == 5 || m == 7)) continue;
      const std::string code = Number(c);
      out.push_back(std::string(kCsi) + code + ";" + Number(m) + "u");
      out.push_back(std::string(kCsi) + "27;" + Number(m) + ";" + code + "~");
    }
    if (!endsLine) out.push_back(std::string(kCsi) + Number(c) + ";5;" + Number(c) + "u");
  }
  // Tab, Backspace, Esc and Enter with modifiers (Ctrl+Enter does nothing,
  // Alt+Enter beeps; Shift+Enter is Enter and left out).
  for (std::string_view s : {"9u", "9;2u", "9;5u", "127u", "127;3u", "8;5u", "27u", "13;5u",
                             "13;3u", "32;5u", "27;5;13~", "27;2;9~"}) {
    out.push_back(std::string(kCsi) + std::string(s));
  }
  // The application keypad: = * + , - . / 0..9 (its Enter, SS3 M, is left out).
  for (char final : std::string_view("Xjklmnopqrstuvwxy")) out.push_back(std::string(kSs3) + final);
}

void AddControlCharacters(std::vector<std::string>& out) {
  for (int c = 0; c < 0x20; ++c) {
    if (c == 0x03 || c == 0x0D || c == 0x1B) continue;  // Ctrl+C, Enter; Esc has its own
    out.emplace_back(1, static_cast<char>(c));
  }
  out.emplace_back("\x7f");
  // Alt with a few keys, as an Esc prefix.
  for (std::string_view s : {"\x1bx",
                             "\x1b"
                             "5",
                             "\x1b\x7f", "\x1b\x08", "\x1b\t", "\x1b\x01", "\x1b\xc3\xa9",
                             "\x1b\x1b[D", "\x1b\x1bOC", "\x1b\x1b[3~"}) {
    out.emplace_back(s);
  }
}

std::vector<std::string> AllSpellings() {
  std::vector<std::string> out;
  AddLetterKeys(out);
  AddTildeKeys(out);
  AddCodePointKeys(out);
  AddControlCharacters(out);
  return out;
}

}  // namespace

const std::vector<std::string>& KeySpellings() {
  static const std::vector<std::string> spellings = AllSpellings();
  return spellings;
}

}  // namespace morvel::soak
