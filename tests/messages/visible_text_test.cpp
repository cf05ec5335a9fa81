// What a message shows of text from outside: each control and invalid byte
// as an escape that reads back to it, valid UTF-8 as it is, and a long value
// cut in its middle to a bound.

#include "messages/visible_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace morvel::messages {
namespace {

using namespace std::string_literals;

TEST(VisibleText, EscapesControlsBackslashesAndInvalidBytesAlone) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"4.55 and DTB3.csv", "4.55 and DTB3.csv"},
      {"it's \"quoted\"", "it's \"quoted\""},
      {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
      {"\x1b[31mX\x1b[?25l", "\\x1b[31mX\\x1b[?25l"},
      {"\x1b]0;x\a", "\\x1b]0;x\\a"},
      {"a\0b"s, "a\\x00b"},
      {"\x1f\x7f", "\\x1f\\x7f"},
      {"C:\\x1b", "C:\\\\x1b"},
      // Valid UTF-8 is left as it is, a no-break space among it...
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0"},
      // ...but not the C1 controls, which some terminals act on.
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b"
       "31m"},
      {"\xc2\x80", "\\xc2\\x80"},
      // Each byte of no character: stray, overlong, a surrogate, past
      // U+10FFFF, beyond any lead, cut short at the end or by another byte.
      {"\x80", "\\x80"},
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"\xf5\x80", "\\xf5\\x80"},
      {"\xe2\x82", "\\xe2\\x82"},
      {"\xe2\x82"
       "A\xe2\x82\xac",
       "\\xe2\\x82"
       "A\xe2\x82\xac"},
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.shown;
}

// The escapes read back as a shell's $'...' reads them: an independent
// reading of the visible form, to hold it to the bytes it came from.
std::string ReadBack(std::string_view shown) {
  std::string bytes;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '\\') {
      bytes += shown[i];
      continue;
    }
    const char kind = shown[++i];
    if (kind == 'x') {
      bytes += static_cast<char>(std::stoi(std::string(shown.substr(i + 1, 2)), nullptr, 16));
      i += 2;
      continue;
    }
    const std::string_view names = "a\ab\bt\tn\nv\vf\fr\r\\\\";
    bytes += names[names.find(kind) + 1];
  }
  return bytes;
}

// Random bytes, most of them the ones that matter here.
std::string RandomBytes(std::mt19937& random) {
  static constexpr std::string_view kLikely = "\x1b\\\a\n\x7f\xc2\x9b\xe2\x82\xac\x80\xff a[";
  std::string bytes(std::uniform_int_distribution<std::size_t>(0, 200)(random), '\0');
  for (char& byte : bytes) {
    const auto pick = std::uniform_int_distribution<std::size_t>(0, 2 * kLikely.size())(random);
    byte = pick < kLikely.size()
               ? kLikely[pick]
               : static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
  }
  return bytes;
}

// Characters as a terminal advances over them: the visible form's non-ASCII
// bytes are all valid UTF-8, so counting the bytes that start one will do.
std::size_t Characters(std::string_view shown) {
  std::size_t count = 0;
  for (const char c : shown) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

TEST(VisibleText, ReadsBackToTheBytesAndHoldsNoControl) {
  std::mt19937 random(20240628);
  for (int trial = 0; trial < 2000; ++trial) {
    const std::string bytes = RandomBytes(random);
    const std::string shown = VisibleText(bytes);
    EXPECT_EQ(ReadBack(shown), bytes) << shown;
    for (const char c : shown) {
      const auto byte = static_cast<unsigned char>(c);
      ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << shown;
    }
    EXPECT_EQ(shown.find("\xc2\x80"), std::string::npos);
  }
}

TEST(Shortened, LeavesAValueThatFitsAsItIs) {
  const std::string fits(kLongestShownValue, 'a');
  EXPECT_EQ(Shortened(fits), fits);
  EXPECT_EQ(Shortened(""), "");
  EXPECT_EQ(Quoted("x\x1b"), "'x\x1b'");
}

TEST(Shortened, CutsALongValueInItsMiddleBetweenCharacters) {
  const struct {
    std::string value;
    std::string shortened;
  } cases[] = {
      {std::string(kLongestShownValue + 1, 'a'),
       std::string(98, 'a') + "..." + std::string(99, 'a')},
      {std::string(10000, 'T'), std::string(98, 'T') + "..." + std::string(99, 'T')},
      // An escape is never split, nor a character: ESC shows as 4.
      {std::string(300, '\x1b'), std::string(24, '\x1b') + "..." + std::string(24, '\x1b')},
      {"/home/" + std::string(300, 'd') + "/DTB3.csv",
       "/home/" + std::string(92, 'd') + "..." + std::string(90, 'd') + "/DTB3.csv"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shortened(c.value), c.shortened);
  std::string euros;
  for (int i = 0; i < 300; ++i) euros += "\xe2\x82\xac";
  const std::string shortened = Shortened(euros);
  EXPECT_EQ(VisibleText(shortened).find('\\'), std::string::npos) << shortened;
  EXPECT_EQ(Characters(shortened), kLongestShownValue);
}

TEST(Shortened, KeepsEveryValueWithinTheBound) {
  std::mt19937 random(19540701);
  for (int trial = 0; trial < 2000; ++trial) {
    const std::string value = RandomBytes(random);
    const std::string shortened = Shortened(value);
    const std::size_t shown = Characters(VisibleText(shortened));
    if (Characters(VisibleText(value)) <= kLongestShownValue) {
      EXPECT_EQ(shortened, value);
      continue;
    }
    EXPECT_LE(shown, kLongestShownValue) << VisibleText(shortened);
    // Each side short by less than a C1 control's eight characters at most.
    EXPECT_GE(shown, kLongestShownValue - 14) << VisibleText(shortened);
    // The value's start and its end, with the cut between them.
    bool split = false;
    for (std::size_t cut = shortened.find("..."); cut != std::string::npos && !split;
         cut = shortened.find("...", cut + 1)) {
      split = value.starts_with(shortened.substr(0, cut)) &&
              value.ends_with(shortened.substr(cut + 3));
    }
    EXPECT_TRUE(split) << VisibleText(shortened);
  }
}

}  // namespace
}  // namespace morvel::messages
