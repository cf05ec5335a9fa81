// The keyboard's byte grammar. What terminals send, and what it decodes to
// (ESC is 0x1B; CSI is ESC [; SS3 is ESC O; m is xterm's modifier number,
// 1 + Shift 1 + Alt 2 + Ctrl 4, of which higher bits are ignored; n is one of
// the numbers listed under ~):
//
//   single bytes
//     0x7F, 0x08               Backspace (character 8)
//     0x00..0x1F               the character with that code (13 Enter, 9 Tab, 3 Ctrl+C)
//     0x20..0x7E               the character
//     ESC                      Esc, once the escape wait has passed with nothing after it,
//                              or at once when another ESC follows that begins no sequence
//   Alt (ESC before a character, as xterm's metaSendsEscape, VTE, the Linux console send)
//     ESC c                    Alt+c, for any byte but ESC, [, O, the string introducers
//                              ] P _ ^ X, and Ctrl+C (ESC 0x7F and ESC 0x08 are
//                              Alt+Backspace); ESC with a UTF-8 character 160..255. ESC
//                              0x03 is Esc, then Ctrl+C: the break that Ctrl+C is must not
//                              be lost because it was typed right after an Esc; ESC before
//                              a C1 control is Esc, then the control
//     ESC [ / ESC O            Alt+[ and Alt+O when nothing follows them within the escape
//                              wait (and what comes late is dropped: see the late rest);
//     ESC ] P _ ^ X            the same for Alt with a string introducer (see below)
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
//     U+00A0..U+00FF           the characters 160..255
//     U+009B, U+008F           C1 CSI and SS3: the same as ESC [ and ESC O, every sequence
//                              above included (alone at the timeout they give nothing)
//     other code points        Unknown (one key for the whole character)
//
// What a terminal sends on its own gives no key at all: it is dropped whole, so that
// none of it is typed into an answer or rings the bell.
//   Control strings: OSC (ESC ]), DCS (ESC P), APC (ESC _), PM (ESC ^), SOS (ESC X), or
//     their C1 forms in UTF-8 (U+009D, U+0090, U+009F, U+009E, U+0098), up to and with
//     their terminator: BEL, ST as ESC \, or ST in UTF-8 (U+009C), however long (a
//     clipboard reply runs to kilobytes), and nothing of it is kept on the way. A string
//     also ends, dropped all the same,
//       - at an ESC followed by anything but \: the ESC begins a new sequence;
//       - at CAN or SUB (0x18, 0x1A), which a terminal takes as cancelling it and which
//         are dropped with it;
//       - at Ctrl+C (0x03), which is then decoded as the key: a break is never swallowed;
//       - when the keyboard has been idle for the escape wait inside it (a terminal sends
//         its string in one go): a first byte of a terminator held then goes with it.
//     An introducer with nothing after it when the keyboard goes idle for the escape wait
//     is the key it always was: ESC ] Alt+], ESC P Alt+P, ESC _ Alt+_, ESC ^ Alt+^, ESC X
//     Alt+X (typed with more keys right behind it, within the timeout, it opens a string
//     as a terminal's would); the C1 form alone gives nothing.
//   X10 mouse reports: ESC [ M and the three bytes after it, each 0x20 or above (a byte
//     below breaks the report off and is decoded afresh; at the timeout the report so far
//     is dropped).
//   CSI reports and replies (as keys::IsTerminalReport says):
//     CSI < ... M, CSI < ... m     SGR mouse reports; any CSI with a private marker
//                                  (< = > ?) first: device attributes CSI ? ... c and
//                                  CSI > ... c, mode and extended cursor reports
//     CSI ... M                    with parameters: the decimal (urxvt) mouse report
//     CSI I, CSI O                 focus in and out
//     CSI row;col R                the cursor position report. The one ambiguity: xterm
//                                  sends CSI 1;m R for F3 with modifiers (m from 2 to
//                                  16), the same as a report of row 1, column m. This
//                                  program never asks for the cursor's position, so a
//                                  report comes only from something else's question and a
//                                  modified F3 is the likelier: CSI 1;m R with m in 2..16
//                                  is F3 with modifiers; CSI 1;1 R, CSI 1;m R with m above
//                                  16 and every row above 1 are reports
//     CSI ... n, CSI ... t         status and window reports
//     CSI 200 ~, CSI 201 ~         the brackets of a paste (the pasted keys are kept)
//     any CSI with intermediate bytes (0x20..0x2F), but for rxvt's '$' keys below
//   C1 controls in UTF-8 (U+0080..U+009F) other than those above: dropped one by one.
//
// Everything else is refused as Unknown keys, one per piece:
//   - A well-formed CSI (parameter bytes 0x30..0x3F, intermediate bytes 0x20..0x2F, a
//     final byte 0x40..0x7E) or SS3 that names no key above and is no report: one
//     Unknown. rxvt's '$' is taken as a final byte after digits, so a CSI with a '$'
//     intermediate after digits alone is cut there.
//   - A sequence broken by a byte outside its grammar (a control character, ESC, DEL, a
//     byte 0x80 or above): one Unknown for the bytes before it, and decoding goes on at
//     that byte, so that a key typed after a garbled sequence is not lost. An SS3 is
//     narrower: digits, ';' and ':', then a final byte 0x40..0x7E; ESC O followed by
//     anything else is Alt+O, and that byte is decoded afresh.
//   - A sequence still without its final byte after kMaxSequenceLength bytes: one Unknown;
//     the rest of it, up to and including its final byte, is dropped rather than typed,
//     until a byte outside the grammar comes or the keyboard has been idle for the escape
//     wait.
//   - A sequence still incomplete when the keyboard has been idle for the escape wait: one
//     Unknown (ESC [ and ESC O alone are Alt+[ and Alt+O, as said; a C1 CSI or SS3 alone
//     gives nothing). Its rest is late, not gone (a link split the key's bytes), so the
//     late rest is dropped whenever it comes, never typed: the bytes of the sequence's
//     grammar (a CSI's parameter and intermediate bytes, an SS3's digits, ';' and ':')
//     and the final byte that ends it. Any other byte ends the late rest and is decoded
//     afresh; so does clearing the decoder.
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
constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kCancel = 0x18;
constexpr std::uint8_t kSubstitute = 0x1A;
// The lead byte of every C1 control in UTF-8 (U+0080..U+009F is C2 80..C2 9F).
constexpr std::uint8_t kC1Lead = 0xC2;
constexpr std::uint8_t kC1Csi = 0x9B;
constexpr std::uint8_t kC1Ss3 = 0x8F;
constexpr std::uint8_t kC1StringTerminator = 0x9C;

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
// The byte after ESC that opens a control string: OSC, DCS, APC, PM, SOS.
bool IsStringIntroducer(std::uint8_t b) {
  return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X';
}
// The second byte of a C1 control in UTF-8 that opens one: OSC, DCS, APC,
// PM, SOS.
bool IsC1StringIntroducer(std::uint8_t b) {
  return b == 0x9D || b == 0x90 || b == 0x9F || b == 0x9E || b == 0x98;
}
bool IsC1Control(std::uint8_t b) { return b >= 0x80 && b <= 0x9F; }
// Whether the input starts with a C1 control in UTF-8.
bool StartsWithC1(std::string_view in) {
  return in.size() >= 2 && Byte(in[0]) == kC1Lead && IsC1Control(Byte(in[1]));
}

// What the bytes at the front of the input make.
struct Piece {
  bool complete = false;  // false: more bytes are needed to tell
  std::size_t length = 0;
  std::optional<Key> key;    // none: the bytes are dropped
  bool sequence = false;     // a CSI or SS3 sequence, to which rxvt's ESC prefix adds Alt
  bool overlong = false;     // cut at kMaxSequenceLength: the rest is to be dropped
  bool opensString = false;  // a control string begins after these bytes
  KeyDecoder::LateRest late = KeyDecoder::LateRest::None;  // cut off by the escape wait
  std::optional<Key> stringAlone;  // what its introducer is when nothing follows
};

Piece Incomplete() { return Piece{}; }
Piece Complete(std::size_t length, std::optional<Key> key, bool sequence, bool overlong = false) {
  Piece piece;
  piece.complete = true;
  piece.length = length;
  piece.key = key;
  piece.sequence = sequence;
  piece.overlong = overlong;
  return piece;
}
Piece Done(std::size_t length, Key key) { return Complete(length, key, false); }
Piece Sequence(std::size_t length, Key key) { return Complete(length, key, true); }
// A sequence cut at kMaxSequenceLength: one Unknown, the rest to be dropped.
Piece Overlong(std::size_t length) { return Complete(length, keys::kUnknown, true, true); }
// Something the terminal sent on its own.
Piece Dropped(std::size_t length) { return Complete(length, std::nullopt, true); }
// A sequence the escape wait cut off: what it is so far, its rest to be
// dropped whenever it comes.
Piece Late(Piece piece, KeyDecoder::LateRest rest) {
  piece.late = rest;
  return piece;
}
Piece StringIntroducer(std::size_t length, std::optional<Key> alone) {
  Piece piece = Complete(length, std::nullopt, false);
  piece.opensString = true;
  piece.stringAlone = alone;
  return piece;
}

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

// X10's mouse report, ESC [ M and three bytes of 0x20 or above.
Piece DecodeX10Mouse(std::string_view in, bool timedOut) {
  constexpr std::size_t kLength = 6;
  for (std::size_t i = 3; i < kLength; ++i) {
    if (i >= in.size()) return timedOut ? Dropped(in.size()) : Incomplete();
    if (Byte(in[i]) < 0x20) return Dropped(i);  // broken off: the byte starts afresh
  }
  return Dropped(kLength);
}

// ESC [ ... (or C1 CSI, two bytes as well); `cap` is the most bytes the
// sequence may take, `alone` what the introducer is when nothing follows it.
Piece DecodeCsi(std::string_view in, bool timedOut, std::size_t cap, std::optional<Key> alone) {
  using Rest = KeyDecoder::LateRest;
  if (in.size() == 2) {
    if (!timedOut) return Incomplete();
    return Late(alone ? Done(2, *alone) : Dropped(2), Rest::Csi);
  }
  if (in[2] == '[') {  // the Linux console's function keys
    if (in.size() == 3) {
      return timedOut ? Late(Sequence(3, keys::kUnknown), Rest::Csi) : Incomplete();
    }
    const std::uint8_t b = Byte(in[3]);
    if (!IsFinalByte(b)) return Sequence(3, keys::kUnknown);
    return Sequence(4, keys::LinuxFunctionKey(in[3]));
  }
  if (in[2] == 'M') return DecodeX10Mouse(in, timedOut);
  bool intermediates = false;  // no key has any, nor parameters after them
  for (std::size_t i = 2;; ++i) {
    if (i >= cap) return Overlong(cap);
    if (i >= in.size()) {
      return timedOut ? Late(Sequence(in.size(), keys::kUnknown), Rest::Csi) : Incomplete();
    }
    const std::uint8_t b = Byte(in[i]);
    if (IsParameterByte(b)) {
      continue;
    } else if (IsIntermediateByte(b)) {
      if (b == '$' && !intermediates && IsDigits(in.substr(2, i - 2))) {
        return Sequence(i + 1, keys::RxvtShiftKey(in.substr(2, i - 2)));
      }
      intermediates = true;
    } else if (IsFinalByte(b)) {
      const std::string_view params = in.substr(2, i - 2);
      if (intermediates || keys::IsTerminalReport(params, in[i])) return Dropped(i + 1);
      return Sequence(i + 1, keys::CsiKey(params, in[i]));
    } else {
      return Sequence(i, keys::kUnknown);  // broken off: b starts afresh
    }
  }
}

// ESC O ... (or C1 SS3); `alone` as for DecodeCsi.
Piece DecodeSs3(std::string_view in, bool timedOut, std::size_t cap, std::optional<Key> alone) {
  for (std::size_t i = 2;; ++i) {
    if (i >= cap) return Overlong(cap);
    if (i >= in.size()) {
      if (!timedOut) return Incomplete();
      const auto rest = KeyDecoder::LateRest::Ss3;
      if (i > 2) return Late(Sequence(in.size(), keys::kUnknown), rest);
      return Late(alone ? Done(2, *alone) : Dropped(2), rest);
    }
    const std::uint8_t b = Byte(in[i]);
    if ((b >= '0' && b <= '9') || b == ';' || b == ':') continue;
    if (IsFinalByte(b)) return Sequence(i + 1, keys::Ss3Key(in.substr(2, i - 2), in[i]));
    if (i > 2) return Sequence(i, keys::kUnknown);
    // ESC O and something that is no SS3: Alt+O, then the byte afresh.
    return alone ? Done(2, *alone) : Dropped(2);
  }
}

// ESC ESC ...: rxvt's Alt before a sequence, or an Esc key followed by more.
Piece DecodeEscEsc(std::string_view in, bool timedOut) {
  if (in.size() == 2) return timedOut ? Done(1, Key::Char(kEscape)) : Incomplete();
  const std::string_view rest = in.substr(1);
  Piece inner;
  if (rest[1] == '[') {
    inner = DecodeCsi(rest, timedOut, kMaxSequenceLength - 1, Key::AltChar('['));
  } else if (rest[1] == 'O') {
    inner = DecodeSs3(rest, timedOut, kMaxSequenceLength - 1, Key::AltChar('O'));
  } else {
    return Done(1, Key::Char(kEscape));
  }
  if (!inner.complete) return Incomplete();
  // An Esc before something that is no sequence, or before what the
  // terminal sent on its own: the Esc key, and the rest afresh.
  if (!inner.sequence || !inner.key) return Done(1, Key::Char(kEscape));
  Key key = *inner.key;
  if (!key.extended) {
    key = keys::AltByte(key.code);
  } else if (key.ext != ExtendedKey::Unknown) {
    key.modifiers = static_cast<std::uint8_t>(key.modifiers | kAlt);
  }
  return Late(Complete(inner.length + 1, key, true, inner.overlong), inner.late);
}

Piece DecodeEscape(std::string_view in, bool timedOut) {
  if (in.size() == 1) return timedOut ? Done(1, Key::Char(kEscape)) : Incomplete();
  const std::uint8_t next = Byte(in[1]);
  if (next == '[') return DecodeCsi(in, timedOut, kMaxSequenceLength, Key::AltChar('['));
  if (next == 'O') return DecodeSs3(in, timedOut, kMaxSequenceLength, Key::AltChar('O'));
  if (next == Byte(kEsc)) return DecodeEscEsc(in, timedOut);
  if (next == kCtrlC) return Done(1, Key::Char(kEscape));
  if (IsStringIntroducer(next)) return StringIntroducer(2, Key::AltChar(next));
  if (StartsWithC1(in.substr(1))) return Done(1, Key::Char(kEscape));
  if (next >= 0x80) return DecodeUtf8(in, 1, timedOut, true);
  return Done(2, keys::AltByte(next));
}

// A C1 control in UTF-8, two bytes, at the front.
Piece DecodeC1(std::string_view in, bool timedOut) {
  const std::uint8_t control = Byte(in[1]);
  if (control == kC1Csi) return DecodeCsi(in, timedOut, kMaxSequenceLength, std::nullopt);
  if (control == kC1Ss3) return DecodeSs3(in, timedOut, kMaxSequenceLength, std::nullopt);
  if (IsC1StringIntroducer(control)) return StringIntroducer(2, std::nullopt);
  return Dropped(2);
}

Piece DecodeFront(std::string_view in, bool timedOut) {
  const std::uint8_t first = Byte(in[0]);
  if (first == Byte(kEsc)) return DecodeEscape(in, timedOut);
  if (first < 0x80) return Done(1, keys::PlainByte(first));
  if (StartsWithC1(in)) return DecodeC1(in, timedOut);
  return DecodeUtf8(in, 0, timedOut, false);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  Decode(false);
}

void KeyDecoder::Idle(std::chrono::milliseconds sinceLastByte) {
  if (sinceLastByte >= escapeWait_ && HoldsPartial()) Decode(true);
}

std::optional<Key> KeyDecoder::Take() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyDecoder::HoldsPartial() const { return !pending_.empty() || discarding_ || inString_; }

std::size_t KeyDecoder::HeldBytes() const { return pending_.size(); }

void KeyDecoder::Clear() {
  pending_.clear();
  keys_.clear();
  discarding_ = false;
  late_ = LateRest::None;
  EndString();
}

void KeyDecoder::EndString() {
  inString_ = false;
  stringAlone_.reset();
}

std::size_t KeyDecoder::DropLateRest(std::string_view in, std::size_t at) {
  const std::uint8_t b = Byte(in[at]);
  const bool inGrammar = late_ == LateRest::Csi ? IsParameterByte(b) || IsIntermediateByte(b)
                                                : (b >= '0' && b <= '9') || b == ';' || b == ':';
  if (inGrammar) return at + 1;
  late_ = LateRest::None;
  return IsFinalByte(b) ? at + 1 : at;
}

std::size_t KeyDecoder::DropString(std::string_view in, std::size_t at) {
  while (at < in.size()) {
    const std::uint8_t b = Byte(in[at]);
    if (b == kBell || b == kCancel || b == kSubstitute) {
      EndString();
      return at + 1;
    }
    if (b == kCtrlC) {
      EndString();
      return at;
    }
    if (b == Byte(kEsc) || b == kC1Lead) {
      if (at + 1 >= in.size()) return at;  // held: it may begin the terminator
      const std::uint8_t next = Byte(in[at + 1]);
      if (b == Byte(kEsc)) {
        EndString();
        return next == '\\' ? at + 2 : at;  // any other: the ESC begins a new sequence
      }
      if (next == kC1StringTerminator) {
        EndString();
        return at + 2;
      }
    }
    ++at;
    stringAlone_.reset();
  }
  return at;
}

void KeyDecoder::Decode(bool timedOut) {
  const std::string_view in = pending_;
  std::size_t at = 0;
  while (at < in.size()) {
    if (inString_) {
      at = DropString(in, at);
      if (inString_) break;  // its end has not come yet
      continue;
    }
    if (late_ != LateRest::None) {
      at = DropLateRest(in, at);
      continue;
    }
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
    late_ = piece.late;
    if (piece.opensString) {
      inString_ = true;
      stringAlone_ = piece.stringAlone;
    }
  }
  if (timedOut) {
    // A string the keyboard went quiet in is over, with what it held; its
    // introducer alone is the key it stands for.
    if (inString_) {
      if (stringAlone_ && at == in.size()) keys_.push_back(*stringAlone_);
      at = in.size();
      EndString();
    }
    discarding_ = false;
  }
  pending_.erase(0, at);
}

}  // namespace morvel::console
