/*
 * Maps each of the 256 byte values to one character and its UTF-8 form. GlyphCodePoint makes the
 * choice, Encode turns it into bytes, and a table built on first use keeps the results, so
 * GlyphBytes and AppendGlyphs only look them up.
 */
#include "console/screen/glyphs.h"

#include <array>

namespace morvel::console {
namespace {

constexpr std::array<char32_t, 32> kControlPictures = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

constexpr char32_t kHouse = U'\u2302';
// A soft hyphen takes no cell in some terminals: its visible form instead.
constexpr std::uint8_t kSoftHyphen = 0xAD;
constexpr char32_t kReplacement = U'\uFFFD';

struct Encoded {
  std::array<char, 4> bytes{};
  std::uint8_t length = 0;
};

Encoded Encode(char32_t cp) {
  Encoded e;
  if (cp < 0x80) {
    e.bytes[0] = static_cast<char>(cp);
    e.length = 1;
  } else if (cp < 0x800) {
    e.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    e.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    e.length = 2;
  } else {
    // Three bytes reach U+FFFF, enough for the highest code point used here, U+FFFD; U+263A
    // becomes E2 98 BA.
    e.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    e.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    e.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    e.length = 3;
  }
  return e;
}

const std::array<Encoded, 256>& Table() {
  static const std::array<Encoded, 256> table = [] {
    std::array<Encoded, 256> t{};
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b) t[b] = Encode(GlyphCodePoint(static_cast<std::uint8_t>(b)));
    return t;
  }();
  return table;
}

}  // namespace

char32_t GlyphCodePoint(std::uint8_t byte) {
  if (byte < 32) return kControlPictures[byte];
  if (byte < 127) return byte;
  if (byte == 127) return kHouse;
  if (byte < 160) return kReplacement;
  if (byte == kSoftHyphen) return U'-';
  // From 160 up Latin-1 and Unicode agree, so the byte is its own code point: 0xE9 is U+00E9.
  return byte;
}

std::string_view GlyphBytes(std::uint8_t byte) {
  const Encoded& e = Table()[byte];
  // The view points into the static table, so it stays valid after the call.
  return {e.bytes.data(), e.length};
}

void AppendGlyphs(std::string& out, std::string_view text) {
  for (char c : text) out += GlyphBytes(static_cast<std::uint8_t>(c));
}

}  // namespace morvel::console
