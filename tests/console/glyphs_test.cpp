// Every byte is one visible cell, and nothing sent for a cell is a control.

#include "console/screen/glyphs.h"

#include <gtest/gtest.h>

namespace morvel::console {
namespace {

TEST(Glyphs, MapsEachRangeToItsPicture) {
  const struct {
    std::uint8_t byte;
    char32_t shown;
  } cases[] = {
      {0, U' '},
      {1, U'\u263A'},
      {7, U'\u2022'},
      {8, U'\u25D8'},
      {10, U'\u25D9'},
      {13, U'\u266A'},
      {27, U'\u2190'},
      {31, U'\u25BC'},
      {32, U' '},
      {'A', U'A'},
      {126, U'~'},
      {127, U'\u2302'},
      {128, U'\uFFFD'},
      {155, U'\uFFFD'},
      {159, U'\uFFFD'},
      {160, U'\u00A0'},
      {0xE9, U'\u00E9'},
      {255, U'\u00FF'},
      // kitty draws a soft hyphen in no cell: its visible form keeps the row.
      {0xAD, U'-'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GlyphCodePoint(c.byte), c.shown) << "byte " << int{c.byte};
  }
}

// Decodes one UTF-8 sequence; -1 when it is not exactly one well-formed one.
long DecodeOne(std::string_view bytes) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() == 1 && b(0) < 0x80) return b(0);
  if (bytes.size() == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80) {
    const long cp = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    return cp >= 0x80 ? cp : -1;
  }
  if (bytes.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 &&
      (b(2) & 0xC0) == 0x80) {
    const long cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return cp >= 0x800 ? cp : -1;
  }
  return -1;
}

TEST(Glyphs, EveryByteIsSentAsOneVisibleCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view bytes = GlyphBytes(static_cast<std::uint8_t>(byte));
    const long cp = DecodeOne(bytes);
    ASSERT_EQ(cp, static_cast<long>(GlyphCodePoint(static_cast<std::uint8_t>(byte))))
        << "byte " << byte;
    EXPECT_TRUE(cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) << "byte " << byte;
  }
}

TEST(Glyphs, AppendsWholeTexts) {
  std::string out = ">";
  AppendGlyphs(out, std::string_view("a\x1b\x9b", 3));
  EXPECT_EQ(out, ">a\u2190\uFFFD");
}

}  // namespace
}  // namespace morvel::console
