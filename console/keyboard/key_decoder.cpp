// The keyboard's byte grammar. What terminals send, and what it decodes to
// (ESC is 0x1B; CSI is ESC [; SS3 is ESC O; m is xterm's modifier number,
// 1 + Shift 1 + Alt 2 + Ctrl 4, of which higher bits are ignored; n is one of
// the numbers listed under ~):
//
//   single bytes
//     0x7F, 0x08               Backspace (character 8)
//     0x00..0x1F               the character with that code (13 Enter, 9 Tab, 3 Ctrl+C)
//     0x20..0x7E               the character
//     ESC                      Esc, once kEscapeTimeout has passed with nothing after it,
//                              or at once when another ESC follows that begins no sequence
//   Alt (ESC before a character, as xterm's metaSendsEscape, VTE, the Linux console send)
//     ESC c                    Alt+c, for any byte but ESC, [, O and Ctrl+C (ESC 0x7F and
//                              ESC 0x08 are Alt+Backspace); ESC with a UTF-8 character
//                              128..255. ESC 0x03 is Esc, then Ctrl+C: the break that Ctrl+C
//                              is must not be lost because it was typed right after an Esc
//     ESC [ / ESC O            Alt+[ and Alt+O when nothing follows them within the timeout
//     ESC CSI..., ESC SS3...   rxvt's Alt with any key below: the key with Alt added
//   CSI sequences (xterm and its kin: VTE, kitty, foot; tmux; screen; Linux console; rxvt)
//     CSI A B C D              Up Down Right Left
//     CSI H F                  Home End
//     CSI P Q R S              F1 F2 F3 F4 (with modifiers: xterm, kitty, foot)
//     CSI 1;m X, CSI m X       any of the letters above with modifiers; CSI ;m X too
//     CSI n ~, CSI n;m ~       1 7 Home, 2 Insert, 3 Delete, 4 8 End, 5 PageUp, 6 PageDown,
//                              11..15 F1..F5, 17..21 F6..F10, 23 24 F11 F12
//     CSI n ^, CSI n $, CSI n @  rxvt: the ~ keys with Ctrl, Shift, Ctrl+Shift
//     CSI a b c d              rxvt: Shift+Up Down Right Left
//     CSI [ A..E               the Linux console: F1..F5
//     CSI Z, CSI 1;m Z         Shift+Tab (with further modifiers)
//     CSI 27;m;k ~             xterm's modifyOtherKeys: key k (a code point) with modifiers
//     CSI k u, CSI k;m u       fixterms / kitty / tmux csi-u: key k with modifiers (a
//                              third field, kitty's text, is ignored); 13;5 is
//                              Ctrl+Enter, 9;2 Shift+Tab, Ctrl with a letter its control
//                              character; ':' sub-fields after a number are ignored
//   SS3 sequences (application cursor keys; xterm, VTE, tmux, screen, rxvt)
//     SS3 A B C D, SS3 H F     Up Down Right Left, Home End
//     SS3 P Q R S              F1 F2 F3 F4
//     SS3 1;m X, SS3 m X       the same with modifiers (older xterm, konsole)
//     SS3 a b c d              rxvt: Ctrl+Up Down Right Left
//     SS3 M, SS3 X, SS3 j..y   the application keypad: Enter, =, * + , - . / 0..9
//   UTF-8
//     U+0080..U+00FF           the characters 128..255
//     other code points        Unknown (one key for the whole character)
//
// Everything else is refused as Unknown keys, one per piece:
//   - A well-formed CSI (parameter bytes 0x30..0x3F, intermediate bytes 0x20..0x2F, a
//     final byte 0x40..0x7E) or SS3 that names no key above: one Unknown. Mouse reports,
//     focus events and terminal replies are of this kind. rxvt's '$' is taken as a final
//     byte after digits, so a CSI with a '$' intermediate is cut there.
//   - A sequence broken by a byte outside its grammar (a control character, ESC, DEL, a
//     byte 0x80 or above): one Unknown for the bytes before it, and decoding goes on at
//     that byte, so that a key typed after a garbled sequence is not lost. An SS3 is
//     narrower: digits, ';' and ':', then a final byte 0x40..0x7E; ESC O followed by
//     anything else is Alt+O, and that byte is decoded afresh.
//   - A sequence still without its final byte after kMaxSequenceLength bytes: one Unknown;
//     the rest of it, up to and including its final byte, is dropped rather than typed,
//     until a byte outside the grammar comes or the keyboard has been idle for
//     kEscapeTimeout.
//   - A sequence still incomplete when the keyboard has been idle for kEscapeTimeout: one
//     Unknown (ESC [ and ESC O alone are Alt+[ and Alt+O, as said).
//   - Invalid UTF-8, one Unknown per bad sequence: a stray continuation byte or a byte
//     that can never begin a character (0xF8..0xFF) is one; a lead byte with its
//     continuation bytes that encodes an overlong form, a surrogate or a number above
//     U+10FFFF is one; a lead byte whose continuation bytes stop early is one, and the
//     byte that stopped it is decoded afresh.

#include "console/keyboard/key_decoder.h"

#include <cstdint>

#include "console/keyboard/key_meanings.h"

namespace morvel::console {
namespace {

constexpr char kEsc = '\x1b';

std::uint8_t Byte(char c) { return static_cast<std::uint8_t>(c); }
bool IsParameterByte(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediateByte(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinalByte(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// What the bytes at the front of the input make.
struct Piece {
  bool complete = false;  // false: more bytes are needed to tell
  std::size_t length = 0;
  std::optional<Key> key;
  bool sequence = false;  // a CSI or SS3 sequence, to which rxvt's ESC prefix adds Alt
  bool overlong = false;  // cut at kMaxSequenceLength: the rest is to be dropped
};

Piece Incomplete() { return Piece{}; }
Piece Done(std::size_t length, Key key) { return Piece{true, length, key, false, false}; }
Piece Sequence(std::size_t length, Key key) { return Piece{true, length, key, true, false}; }

// A UTF-8 character whose lead byte is at `at`; the bytes before it (an ESC
// for Alt) belong to the same piece.
Piece DecodeUtf8(std::string_view in, std::size_t at, bool timedOut, bool alt) {
  const std::uint8_t lead = Byte(in[at]);
  std::size_t more = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC0 && lead <= 0xDF) {
    more = 1;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF7) {
    more = 3;
    code = lead & 0x07u;
  } else {
    return Done(at + 1, keys::kUnknown);  // a stray continuation byte, or 0xF8..0xFF
  }
  for (std::size_t i = at + 1; i <= at + more; ++i) {
    if (i >= in.size()) return timedOut ? Done(in.size(), keys::kUnknown) : Incomplete();
    const std::uint8_t b = Byte(in[i]);
    if ((b & 0xC0) != 0x80) return Done(i, keys::kUnknown);  // cut short: b starts afresh
    code = (code << 6) | (b & 0x3Fu);
  }
  static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  const std::size_t length = at + more + 1;
  if (code < kLeast[more] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    return Done(length, keys::kUnknown);
  }
  if (code > 0xFF) return Done(length, keys::kUnknown);
  const auto c = static_cast<std::uint8_t>(code);
  return Done(length, alt ? keys::AltByte(c) : Key::Char(c));
}

// ESC [ ...; `cap` is the most bytes the sequence may take.
Piece DecodeCsi(std::string_view in, bool timedOut, std::size_t cap) {
  if (in.size() == 2) return timedOut ? Done(2, Key::AltChar('[')) : Incomplete();
  if (in[2] == '[') {  // the Linux console's function keys
    if (in.size() == 3) return timedOut ? Sequence(3, keys::kUnknown) : Incomplete();
    const std::uint8_t b = Byte(in[3]);
    if (!IsFinalByte(b)) return Sequence(3, keys::kUnknown);
    return Sequence(4, keys::LinuxFunctionKey(in[3]));
  }
  bool intermediates = false;  // no key has any, nor parameters after them
  for (std::size_t i = 2;; ++i) {
    if (i >= cap) return Piece{true, cap, keys::kUnknown, true, true};
    if (i >= in.size()) return timedOut ? Sequence(in.size(), keys::kUnknown) : Incomplete();
    const std::uint8_t b = Byte(in[i]);
    if (IsParameterByte(b)) {
      continue;
    } else if (IsIntermediateByte(b)) {
      if (b == '$' && !intermediates && IsDigits(in.substr(2, i - 2))) {
        return Sequence(i + 1, keys::RxvtShiftKey(in.substr(2, i - 2)));
      }
      intermediates = true;
    } else if (IsFinalByte(b)) {
      if (intermediates) return Sequence(i + 1, keys::kUnknown);
      return Sequence(i + 1, keys::CsiKey(in.substr(2, i - 2), in[i]));
    } else {
      return Sequence(i, keys::kUnknown);  // broken off: b starts afresh
    }
  }
}

// ESC O ...
Piece DecodeSs3(std::string_view in, bool timedOut, std::size_t cap) {
  for (std::size_t i = 2;; ++i) {
    if (i >= cap) return Piece{true, cap, keys::kUnknown, true, true};
    if (i >= in.size()) {
      if (!timedOut) return Incomplete();
      return i == 2 ? Done(2, Key::AltChar('O')) : Sequence(in.size(), keys::kUnknown);
    }
    const std::uint8_t b = Byte(in[i]);
    if ((b >= '0' && b <= '9') || b == ';' || b == ':') continue;
    if (IsFinalByte(b)) return Sequence(i + 1, keys::Ss3Key(in.substr(2, i - 2), in[i]));
    // ESC O and something that is no SS3: Alt+O, then the byte afresh.
    return i == 2 ? Done(2, Key::AltChar('O')) : Sequence(i, keys::kUnknown);
  }
}

// ESC ESC ...: rxvt's Alt before a sequence, or an Esc key followed by more.
Piece DecodeEscEsc(std::string_view in, bool timedOut) {
  if (in.size() == 2) return timedOut ? Done(1, Key::Char(kEscape)) : Incomplete();
  const std::string_view rest = in.substr(1);
  Piece inner;
  if (rest[1] == '[') {
    inner = DecodeCsi(rest, timedOut, kMaxSequenceLength - 1);
  } else if (rest[1] == 'O') {
    inner = DecodeSs3(rest, timedOut, kMaxSequenceLength - 1);
  } else {
    return Done(1, Key::Char(kEscape));
  }
  if (!inner.complete) return Incomplete();
  if (!inner.sequence) return Done(1, Key::Char(kEscape));
  Key key = *inner.key;
  if (!key.extended) {
    key = keys::AltByte(key.code);
  } else if (key.ext != ExtendedKey::Unknown) {
    key.modifiers = static_cast<std::uint8_t>(key.modifiers | kAlt);
  }
  return Piece{true, inner.length + 1, key, true, inner.overlong};
}

Piece DecodeEscape(std::string_view in, bool timedOut) {
  if (in.size() == 1) return timedOut ? Done(1, Key::Char(kEscape)) : Incomplete();
  const std::uint8_t next = Byte(in[1]);
  if (next == '[') return DecodeCsi(in, timedOut, kMaxSequenceLength);
  if (next == 'O') return DecodeSs3(in, timedOut, kMaxSequenceLength);
  if (next == Byte(kEsc)) return DecodeEscEsc(in, timedOut);
  if (next == kCtrlC) return Done(1, Key::Char(kEscape));
  if (next >= 0x80) return DecodeUtf8(in, 1, timedOut, true);
  return Done(2, keys::AltByte(next));
}

Piece DecodeFront(std::string_view in, bool timedOut) {
  const std::uint8_t first = Byte(in[0]);
  if (first == Byte(kEsc)) return DecodeEscape(in, timedOut);
  if (first < 0x80) return Done(1, keys::PlainByte(first));
  return DecodeUtf8(in, 0, timedOut, false);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  Decode(false);
}

void KeyDecoder::Idle(std::chrono::milliseconds sinceLastByte) {
  if (sinceLastByte >= kEscapeTimeout && HoldsPartial()) Decode(true);
}

std::optional<Key> KeyDecoder::Take() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyDecoder::HoldsPartial() const { return !pending_.empty() || discarding_; }

std::size_t KeyDecoder::HeldBytes() const { return pending_.size(); }

void KeyDecoder::Clear() {
  pending_.clear();
  keys_.clear();
  discarding_ = false;
}

void KeyDecoder::Decode(bool timedOut) {
  const std::string_view in = pending_;
  std::size_t at = 0;
  while (at < in.size()) {
    if (discarding_) {
      const std::uint8_t b = Byte(in[at]);
      if (IsParameterByte(b) || IsIntermediateByte(b)) {
        ++at;
        continue;
      }
      discarding_ = false;
      if (IsFinalByte(b)) ++at;
      continue;
    }
    const Piece piece = DecodeFront(in.substr(at), timedOut);
    if (!piece.complete) break;
    if (piece.key) keys_.push_back(*piece.key);
    at += piece.length;
    discarding_ = piece.overlong;
  }
  pending_.erase(0, at);
  if (timedOut) discarding_ = false;
}

}  // namespace morvel::console
