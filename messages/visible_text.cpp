#include "messages/visible_text.h"

#include <vector>

namespace morvel::messages {
namespace {

constexpr std::string_view kCut = "...";

unsigned char Byte(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

// The length of the well-formed UTF-8 character that `text` starts with, or
// 0 when it starts with none: no overlong form, no surrogate, nothing past
// U+10FFFF, nothing cut short.
std::size_t CharacterLength(std::string_view text) {
  const unsigned char lead = Byte(text, 0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || Byte(text, 1) < low || Byte(text, 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (Byte(text, i) < 0x80 || Byte(text, i) > 0xBF) return 0;
  }
  return length;
}

// Whether a well-formed character is shown as it is: not a C0 control, DEL,
// a backslash or a C1 control (U+0080 to U+009F: 0xC2 0x80 to 0xC2 0x9F).
bool ShownAsItIs(std::string_view character) {
  const unsigned char lead = Byte(character, 0);
  if (character.size() == 1) return lead >= 0x20 && lead < 0x7F && lead != '\\';
  return !(lead == 0xC2 && Byte(character, 1) < 0xA0);
}

// The escape of one byte: its C name where it has one, else \xHH.
std::string_view NamedEscape(unsigned char byte) {
  switch (byte) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    case '\\':
      return "\\\\";
    default:
      return {};
  }
}

void AppendEscape(std::string& out, unsigned char byte) {
  if (const std::string_view named = NamedEscape(byte); !named.empty()) {
    out += named;
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// One piece of a text as it is shown: a character shown as it is, or the
// bytes of one character, or one byte of no character, shown escaped.
struct Piece {
  std::size_t bytes;
  bool escaped;
};

Piece PieceAt(std::string_view text) {
  const std::size_t length = CharacterLength(text);
  if (length == 0) return {1, true};
  return {length, !ShownAsItIs(text.substr(0, length))};
}

// How many characters VisibleText shows `piece` of `text` as.
std::size_t ShownLength(std::string_view text, Piece piece) {
  if (!piece.escaped) return 1;
  std::size_t length = 0;
  for (std::size_t i = 0; i < piece.bytes; ++i) {
    length += NamedEscape(Byte(text, i)).empty() ? 4 : 2;
  }
  return length;
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Piece piece = PieceAt(text);
    if (piece.escaped) {
      for (std::size_t i = 0; i < piece.bytes; ++i) AppendEscape(out, Byte(text, i));
    } else {
      out += text.substr(0, piece.bytes);
    }
    text.remove_prefix(piece.bytes);
  }
  return out;
}

std::string Shortened(std::string_view value) {
  // Where each piece ends, and how long it is shown, from the start.
  struct Shown {
    std::size_t end;
    std::size_t length;
  };
  std::vector<Shown> pieces;
  std::size_t total = 0;
  for (std::size_t at = 0; at < value.size();) {
    const Piece piece = PieceAt(value.substr(at));
    const std::size_t length = ShownLength(value.substr(at), piece);
    at += piece.bytes;
    total += length;
    pieces.push_back({at, length});
  }
  if (total <= kLongestShownValue) return std::string(value);

  // The start takes half of what is left beside the cut, the end the rest.
  const std::size_t startRoom = (kLongestShownValue - kCut.size()) / 2;
  const std::size_t endRoom = kLongestShownValue - kCut.size() - startRoom;
  std::size_t startEnd = 0;
  for (std::size_t i = 0, shown = 0; i < pieces.size(); ++i) {
    if (shown + pieces[i].length > startRoom) break;
    shown += pieces[i].length;
    startEnd = pieces[i].end;
  }
  std::size_t endStart = value.size();
  for (std::size_t i = pieces.size(), shown = 0; i-- > 0;) {
    if (shown + pieces[i].length > endRoom) break;
    shown += pieces[i].length;
    endStart = i == 0 ? 0 : pieces[i - 1].end;
  }
  return std::string(value.substr(0, startEnd)) + std::string(kCut) +
         std::string(value.substr(endStart));
}

std::string Quoted(std::string_view value) { return "'" + Shortened(value) + "'"; }

}  // namespace morvel::messages
