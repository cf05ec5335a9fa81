#include "key_streams.h"

#include <array>
#include <utility>

#include "key_spellings.h"
#include "line_ending_keys.h"
#include "support/utf8.h"

namespace morvel::soak {
namespace {

// How much one burst holds, and the longest pause inside it: below the
// program's escape wait, except where a lone Esc or an idle keyboard is meant.
constexpr int kMaxPiecesPerWrite = 12;
constexpr int kMaxWrites = 4;
constexpr int kMaxPauseMs = 8;
// The lengths of the terminal replies sent.
constexpr std::size_t kShortestReply = 100;
constexpr std::size_t kLongestReply = 6000;
// A paste longer than the longest line (255).
constexpr std::size_t kMinPaste = 256;
constexpr std::size_t kMaxPaste = 700;
constexpr std::size_t kMaxPastedDigits = 1000;

}  // namespace

std::string AnswerKeys::Joined() const {
  std::string all;
  for (const std::string& write : writes) all += write;
  return all;
}

Burst KeyStreams::NextBurst() {
  // A piece cut off at the end of one write may be completed by the next one
  // when the program reads them together: the burst as a whole must not end
  // the line either.
  for (;;) {
    Burst burst = BurstOfWrites();
    if (!MayEndAnswerLine(burst.writes, burst.pausesMs)) return burst;
  }
}

Burst KeyStreams::BurstOfWrites() {
  Burst burst;
  const auto writes = 1 + Below(kMaxWrites);
  // The rest of a sequence cut at the end of the write before.
  std::string rest;
  for (std::uint64_t w = 0; w < writes; ++w) {
    std::string write = std::exchange(rest, {});
    const auto pieces = 1 + Below(kMaxPiecesPerWrite);
    for (std::uint64_t p = 0; p < pieces; ++p) {
      // A piece that would end the line here, alone or with what stands
      // before it, is drawn again.
      for (int attempt = 0; attempt < 20; ++attempt) {
        std::string piece = Piece();
        if (!MayEndAnswerLine(piece) && !MayEndAnswerLine(write + piece)) {
          write += piece;
          break;
        }
      }
    }
    int pause = static_cast<int>(Below(kMaxPauseMs + 1));
    if (Chance(8)) {
      // A lone Esc: the pause after it is what makes it one.
      write += '\x1b';
      pause = kIdlePauseMs;
    } else if (Chance(5)) {
      // A reply left without its end: the idle keyboard ends it.
      write += LongReply(kShortestReply + Below(kLongestReply - kShortestReply), true);
      pause = kIdlePauseMs;
    } else if (w + 1 < writes && Chance(12)) {
      // A key cut by a slow link: the rest comes a jittery pause later.
      const std::string spelling = EscapeSpelling();
      const std::size_t cut = spelling.size() > 2 && spelling[1] == '[' && Chance(50) ? 2 : 1;
      write += spelling.substr(0, cut);
      rest = spelling.substr(cut);
      pause = 20 + static_cast<int>(Below(kSlowPauseMs - 20 + 1));
    }
    burst.writes.push_back(std::move(write));
    burst.pausesMs.push_back(pause);
  }
  return burst;
}

std::string KeyStreams::Piece() {
  const std::vector<std::string>& spellings = KeySpellings();
  switch (Below(12)) {
    case 0:
    case 1:
    case 2:
      return PrintableRun(1 + Below(20));
    case 3:
      return Latin1(1 + Below(6));
    case 4:
    case 5:
    case 6:
      return spellings[Below(spellings.size())];
    case 7:
      return Chance(50) ? WideUtf8() : BadUtf8();
    case 8:
      return BrokenSequence();
    case 9:
      // A paste longer than the line, of text and Latin-1.
      if (Chance(40)) {
        const std::size_t length = kMinPaste + Below(kMaxPaste - kMinPaste);
        std::string paste;
        while (paste.size() < length) paste += Chance(90) ? PrintableRun(8) : Latin1(1);
        return paste;
      }
      return PrintableRun(1 + Below(40));
    case 10:
      if (Chance(30)) return LongReply(kShortestReply + Below(kLongestReply - kShortestReply));
      return "\x14";  // Ctrl+T: the label row on or off
    default:
      // Insert mode, then text into the middle of the line.
      return "\x1b[2~\x1b[D\x1b[D" + PrintableRun(1 + Below(5));
  }
}

std::string KeyStreams::PrintableRun(std::size_t length) {
  std::string run;
  for (std::size_t i = 0; i < length; ++i) run += static_cast<char>(0x20 + Below(0x7F - 0x20));
  return run;
}

std::string KeyStreams::Latin1(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i)
    testing::AppendUtf8(out, static_cast<char32_t>(0x80 + Below(0x80)));
  return out;
}

std::string KeyStreams::WideUtf8() {
  static constexpr std::array<char32_t, 10> kSamples = {0x0100, 0x20AC,  0x2603,   0x65E5, 0xFFFD,
                                                        0xFEFF, 0x1F600, 0x10FFFF, 0x0300, 0x200B};
  std::string out;
  if (Chance(50)) {
    testing::AppendUtf8(out, kSamples[Below(kSamples.size())]);
  } else {
    // Anything above Latin-1 that is a character, surrogates aside.
    char32_t c = static_cast<char32_t>(0x100 + Below(0x10FFFF - 0x100));
    if (c >= 0xD800 && c <= 0xDFFF) c = 0x4E00;
    testing::AppendUtf8(out, c);
  }
  return out;
}

std::string KeyStreams::BadUtf8() {
  static constexpr std::array<std::string_view, 10> kBad = {
      "\x80",              // a stray continuation byte
      "\xbf\xbf",          // two
      "\xc0\x80",          // an overlong NUL
      "\xe0\x80\xaf",      // an overlong '/'
      "\xed\xa0\x80",      // a surrogate
      "\xf4\x90\x80\x80",  // above U+10FFFF
      "\xf8\x88\x80\x80",  // a five-byte lead
      "\xff",              // never in UTF-8
      "\xe2\x82",          // cut short
      "\xc3",              // a lead byte alone
  };
  std::string out(kBad[Below(kBad.size())]);
  // What follows a cut-short character is read afresh.
  if (Chance(50)) out += static_cast<char>('a' + Below(26));
  return out;
}

std::string KeyStreams::BrokenSequence() {
  std::string out = "\x1b";
  switch (Below(7)) {
    case 0:  // an unknown but well-formed CSI
      out += "[" + std::to_string(Below(1000)) + ";" + std::to_string(Below(10)) +
             static_cast<char>("GIJKLMNTXYZ`ehilmnpqrstvwxyz{|}"[Below(31)]);
      break;
    case 1:  // a CSI cut off by a control character or a high byte
      out += "[1;" + std::to_string(Below(9));
      out +=
          static_cast<char>(std::array<char, 5>{'\x01', '\x7f', '\x14', '\x08', '\xc3'}[Below(5)]);
      break;
    case 2:  // longer than any sequence is taken
      out += "[";
      for (int i = 0; i < 40; ++i) out += static_cast<char>('0' + Below(10));
      out += Chance(50) ? "~" : "";
      break;
    case 3:  // SS3 followed by something that is no key
      out += "O";
      out += static_cast<char>(std::array<char, 5>{'!', 'z', '1', '~', ' '}[Below(5)]);
      break;
    case 4:  // a private marker, a mouse report, a terminal's reply
      out += std::array<std::string_view, 4>{"[?1;2c", "[<0;12;5M", "[M !!", "[12;40R"}[Below(4)];
      break;
    case 5:  // Esc Esc, then a key
      out += "\x1b";
      out += PrintableRun(1);
      break;
    default:  // a sequence whose rest never comes in this write
      out += std::array<std::string_view, 4>{"[", "[1;", "O", "[27;5;"}[Below(4)];
      break;
  }
  return out;
}

std::string KeyStreams::EscapeSpelling() {
  const std::vector<std::string>& spellings = KeySpellings();
  for (;;) {
    const std::string& spelling = spellings[Below(spellings.size())];
    // A sequence, not Alt with a character: ESC and at least two more bytes.
    if (spelling.size() >= 3 && spelling[0] == '\x1b' &&
        (spelling[1] == '[' || spelling[1] == 'O')) {
      return spelling;
    }
  }
}

std::string KeyStreams::LongReply(std::size_t length, bool open) {
  static constexpr std::array<std::string_view, 4> kIntroducers = {"\x1b]52;c;", "\x1bP1$r",
                                                                   "\x1b_",
                                                                   "\xc2\x9d"
                                                                   "52;c;"};
  static constexpr std::array<std::string_view, 5> kEnds = {"\x07", "\x1b\\", "\xc2\x9c", "\x18",
                                                            "\x1a"};
  static constexpr std::string_view kBase64 =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
  std::string reply(kIntroducers[Below(kIntroducers.size())]);
  for (std::size_t i = 0; i < length; ++i) reply += kBase64[Below(kBase64.size())];
  if (!open) reply += kEnds[Below(kEnds.size())];
  return reply;
}

void KeyStreams::TypeAnswerText(const std::string& text, AnswerKeys& keys) {
  // Ctrl+U: whatever the burst left in the line goes.
  std::string typed = "\x15";
  const auto pauseThen = [&](int pause) {
    keys.writes.push_back(std::exchange(typed, {}));
    keys.pausesMs.push_back(pause);
  };
  const std::size_t split = text.empty() ? 0 : Below(text.size() + 1);
  switch (text.empty() ? 99 : Below(20)) {
    case 0:
    case 1:
      // The last character typed as a stand-in, then a slow Left onto it,
      // cut after its Esc or its "[", and the character over it.
      typed += text.substr(0, text.size() - 1) + "Z\x1b";
      if (Chance(50)) typed += '[';
      {
        const bool bracket = typed.back() == '[';
        pauseThen(20 + static_cast<int>(Below(kSlowPauseMs - 20 + 1)));
        typed += bracket ? "D" : "[D";
      }
      typed += text.back();
      break;
    case 2:
      // A Left or a Delete whose rest comes after the wait: dropped.
      {
        const bool left = Chance(50);
        typed += text + (left ? "\x1b[" : "\x1b[3");
        pauseThen(kIdlePauseMs);
        typed += left ? "D" : "~";
      }
      break;
    case 3:
    case 4:
      // A terminal's reply in the middle of the text, terminated or cancelled.
      typed += text.substr(0, split) +
               LongReply(kShortestReply + Below(kLongestReply - kShortestReply)) +
               text.substr(split);
      break;
    case 5:
      // A reply without an end, then the keyboard idle: the rest is keys.
      typed += text.substr(0, split) +
               LongReply(kShortestReply + Below(kLongestReply - kShortestReply), true);
      pauseThen(kIdlePauseMs);
      typed += text.substr(split);
      break;
    default:
      typed += text;
      break;
  }
  keys.writes.push_back(std::move(typed));
  keys.pausesMs.push_back(0);
}

AnswerKeys KeyStreams::Answer(Question question) {
  const std::span<const TypedAnswer> answers = AnswersTo(question);
  const TypedAnswer& answer = answers[Below(answers.size())];
  AnswerKeys keys{&answer, {}, {}};
  TypeAnswerText(answer.text, keys);
  if (Chance(20)) keys.writes.back() += "\x1b[H";  // Home
  keys.writes.back() += '\r';
  return keys;
}

std::string KeyStreams::Paste() {
  const std::size_t length = kMinPaste + Below(kMaxPastedDigits - kMinPaste);
  std::string paste;
  for (std::size_t i = 0; i < length; ++i) paste += static_cast<char>('0' + i % 10);
  return paste;
}

KeyStreams::TypedKeys KeyStreams::TypedAhead() {
  static constexpr std::array<std::string_view, 6> kKeys = {"q",       "7",   "\x1b[D",
                                                            "\x1b[2~", "w e", "\x14"};
  static constexpr std::array<std::size_t, 6> kCharacters = {1, 1, 0, 0, 3, 0};
  TypedKeys out;
  const auto count = 1 + Below(4);
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto key = Below(kKeys.size());
    out.bytes += kKeys[key];
    out.characters += kCharacters[key];
  }
  return out;
}

}  // namespace morvel::soak
