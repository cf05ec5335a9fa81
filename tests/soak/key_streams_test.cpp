// The soak's streams: reproducible from the seed, never ending the answer
// line by accident as the soak's own reading of the keys tells, and made of
// spellings the program really reads as keys. The program's key decoder and
// answer editor are held here to that reading: the soak itself never asks
// them what its bytes do.

#include "key_streams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/keyboard/key_decoder.h"
#include "dialogue/answer_editor.h"
#include "key_spellings.h"
#include "line_ending_keys.h"
#include "output_vocabulary.h"

namespace morvel::soak {
namespace {

// Whether the program's decoder and editor end the line on `bytes`, each
// write followed by its pause and the keyboard idle after the last.
bool ProgramEndsLine(const std::vector<std::string>& writes, const std::vector<int>& pausesMs) {
  console::KeyDecoder decoder;
  for (std::size_t w = 0; w < writes.size(); ++w) {
    decoder.Feed(writes[w]);
    const int pause = w < pausesMs.size() ? pausesMs[w] : 0;
    if (w + 1 == writes.size() || pause >= kEscapeWaitMs) decoder.Idle(console::kDefaultEscapeWait);
    while (auto key = decoder.Take()) {
      dialogue::AnswerEditor editor;
      const dialogue::EditOutcome outcome = editor.Apply(*key);
      if (outcome == dialogue::EditOutcome::Submit || outcome == dialogue::EditOutcome::Break) {
        return true;
      }
    }
  }
  return false;
}

std::vector<std::string> Stream(std::uint64_t seed, int bursts) {
  KeyStreams streams(seed);
  std::vector<std::string> out;
  for (int i = 0; i < bursts; ++i) {
    const Burst burst = streams.NextBurst();
    std::string joined;
    for (const std::string& w : burst.writes) joined += w;
    out.push_back(joined);
    out.push_back(streams.Answer(i % 2 == 0 ? Question::Rate : Question::Again).Joined());
  }
  return out;
}

TEST(KeyStreams, TheSeedDecidesEverything) {
  EXPECT_EQ(Stream(42, 50), Stream(42, 50));
  EXPECT_NE(Stream(42, 50), Stream(43, 50));
}

TEST(LineEndingKeys, TellsTheKeysThatMayEndTheLineInAnySpelling) {
  const struct {
    const char* bytes;
    bool mayEnd;
  } cases[] = {
      {"\r", true},
      {"\x03", true},
      {"\x1bOM", true},  // keypad Enter
      {"\x1b[13u", true},
      {"\x1b[99;5u", true},
      {"\x1b[27;5;109~", true},
      {"\x1b[3u", true},
      {"ab\x1b[1;\r", true},  // a broken sequence, then Enter
      {"\x1b[13;2u", true},
      {"\x1b[27;2;13~", true},  // Shift+Enter, read as Enter
      {"\xc2\x9b"
       "13u",
       true},                          // CSI as a C1 character
      {"\x1b\r", true},                // Alt+Enter, or Esc then Enter
      {"\x1b]52;c;AB\rCD\x07", true},  // a line end inside a reply
      {"\x1b[99;7u", true},            // Ctrl+Alt+c
      {"\n", false},
      {"\x1b[13;5u", false},  // Ctrl+J, Ctrl+Enter: nothing
      {"\x1b[13;3u", false},
      {"\x1b[99;3u", false},  // Alt+Enter, Alt+c
      {"\x1b[1;5", false},
      {"\x1b[", false},
      {"plain text", false},
      {"\x1b]52;c;QUJD\x07", false},
      {"\x1bP1$rAB\x1b\\", false},
      {"\xc2\x9d"
       "52;c;AB\xc2\x9c",
       false},
      {"\x1b\x1b[D", false},  // Alt+Left
      {"\xc3\xa9\xc2\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MayEndAnswerLine(c.bytes), c.mayEnd) << Escaped(c.bytes);
}

// The escape wait decides what a cut sequence is: a rest that comes within
// it completes the key, one that comes later is dropped up to its end.
TEST(LineEndingKeys, ReadsACutSequenceByThePauseInIt) {
  EXPECT_TRUE(MayEndAnswerLine({"\x1b[", "13u"}, {100, 0}));
  EXPECT_FALSE(MayEndAnswerLine({"\x1b[", "13u"}, {900, 0}));
  EXPECT_TRUE(MayEndAnswerLine({"\x1b[", "13u\r"}, {900, 0})) << "Enter after the dropped rest";
  // A lone Esc, then keys read afresh.
  EXPECT_FALSE(MayEndAnswerLine({"\x1b", "[13u"}, {900, 0})) << "the Esc key, then text";
  EXPECT_TRUE(MayEndAnswerLine({"\x1b", "[13u"}, {20, 0}));
  // A reply left open ends when the keyboard goes idle.
  EXPECT_FALSE(MayEndAnswerLine({"\x1b]52;c;AAAA", "x"}, {900, 0}));
}

// A spelling that decoded to nothing, to two keys or to an unknown one would
// make the soak type something else than it says.
TEST(KeyStreams, EverySpellingIsOneKnownKey) {
  for (const std::string& spelling : KeySpellings()) {
    console::KeyDecoder decoder;
    decoder.Feed(spelling);
    decoder.Idle(console::kDefaultEscapeWait);
    std::vector<console::Key> keys;
    while (auto key = decoder.Take()) keys.push_back(*key);
    ASSERT_EQ(keys.size(), 1u) << Escaped(spelling);
    EXPECT_FALSE(keys[0].extended && keys[0].ext == console::ExtendedKey::Unknown)
        << Escaped(spelling);
    EXPECT_FALSE(MayEndAnswerLine(spelling)) << Escaped(spelling);
    EXPECT_FALSE(ProgramEndsLine({spelling}, {0})) << Escaped(spelling);
  }
}

// Over a few hundred bursts the streams reach what the soak is for: pastes
// longer than the line, lone Escs, bytes that are not UTF-8, and characters
// beyond Latin-1; no burst ends the line, as the soak reads the keys and as
// the program does.
TEST(KeyStreams, BurstsReachEveryKindOfInputButNeverEndTheLine) {
  KeyStreams streams(7);
  bool longPaste = false, loneEsc = false, badUtf8 = false, wide = false, slowKey = false,
       longReply = false;
  for (int i = 0; i < 400; ++i) {
    const Burst burst = streams.NextBurst();
    std::string joined;
    for (std::size_t w = 0; w < burst.writes.size(); ++w) {
      const std::string& write = burst.writes[w];
      joined += write;
      longPaste = longPaste || write.size() > 300;
      loneEsc = loneEsc || (write.ends_with('\x1b') && burst.pausesMs[w] >= kIdlePauseMs);
      slowKey = slowKey || (write.ends_with('\x1b') && burst.pausesMs[w] <= kSlowPauseMs &&
                            w + 1 < burst.writes.size() && burst.writes[w + 1].starts_with('['));
      longReply = longReply || write.find("\x1b]52;c;") != std::string::npos;
      badUtf8 = badUtf8 || write.find('\xff') != std::string::npos;
      wide = wide || write.find("\xe2\x82\xac") != std::string::npos;  // the euro sign
    }
    ASSERT_FALSE(MayEndAnswerLine(burst.writes, burst.pausesMs)) << Escaped(joined);
    ASSERT_FALSE(ProgramEndsLine(burst.writes, burst.pausesMs)) << Escaped(joined);
  }
  EXPECT_TRUE(longPaste);
  EXPECT_TRUE(loneEsc);
  EXPECT_TRUE(badUtf8);
  EXPECT_TRUE(wide);
  EXPECT_TRUE(slowKey);
  EXPECT_TRUE(longReply);
}

// What an answer's keys enter, read as the program reads them: each write as
// it comes, the pauses after them (the escape wait runs out in the long
// ones), and the keys into the answer line's editor. The line it submits is
// the answer's text, whatever slow keys and replies came in between.
TEST(KeyStreams, AnAnswersKeysEnterExactlyItsText) {
  KeyStreams streams(11);
  int withPauses = 0;
  for (int i = 0; i < 600; ++i) {
    const AnswerKeys keys = streams.Answer(i % 3 == 0 ? Question::Again : Question::Rate);
    console::KeyDecoder decoder;
    dialogue::AnswerEditor editor;
    bool submitted = false;
    for (std::size_t w = 0; w < keys.writes.size() && !submitted; ++w) {
      decoder.Feed(keys.writes[w]);
      if (keys.pausesMs[w] > 0) decoder.Idle(std::chrono::milliseconds(keys.pausesMs[w]));
      while (auto key = decoder.Take()) {
        if (editor.Apply(*key) == dialogue::EditOutcome::Submit) {
          submitted = true;
          break;
        }
      }
    }
    withPauses += keys.writes.size() > 1 ? 1 : 0;
    ASSERT_TRUE(submitted) << Escaped(keys.Joined());
    EXPECT_EQ(editor.line(), keys.answer->text) << Escaped(keys.Joined());
  }
  EXPECT_GT(withPauses, 30);
}

}  // namespace
}  // namespace morvel::soak
