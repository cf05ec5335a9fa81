#pragma once

// Random but reproducible keyboard streams for the soak: the same seed gives
// the same bytes, whatever the machine. A burst is a few writes with short
// pauses between them, so that keys arrive while the program is still
// drawing; it never ends the answer line (no Enter, no Ctrl+C, in any
// spelling), as the soak's own reading of the keys tells
// (line_ending_keys.h). Answers, which do, are asked for on their own.
//
// Both hold what a slow link and a chatty terminal send: a key's sequence cut
// after its Esc or its "[" with the rest a jittery pause later (within the
// program's escape wait), a sequence whose rest comes after the wait, and
// terminal replies of hundreds to thousands of bytes (OSC 52, DCS, APC),
// terminated or not. In an answer each of these is placed so that the
// answer the user typed is still exactly its text: a slow Left that the
// next character overwrites, a late rest that must be dropped, a reply in
// the middle of the text.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "answers.h"

namespace morvel::soak {

struct Burst {
  std::vector<std::string> writes;
  std::vector<int> pausesMs;  // after each write
};

// A pause after a write that the program must take as the keyboard going
// idle: well past its escape wait (500 ms by default), so that a busy
// machine does not read what follows as part of what came before.
inline constexpr int kIdlePauseMs = 900;
// The longest pause inside a key's sequence cut by a slow link: well within
// the escape wait.
inline constexpr int kSlowPauseMs = 120;

// An answer's keys and what they mean: writes with a pause after each, the
// last holding the Enter.
struct AnswerKeys {
  const TypedAnswer* answer;
  std::vector<std::string> writes;
  std::vector<int> pausesMs;
  // All the bytes, for comparing streams.
  std::string Joined() const;
};

class KeyStreams {
 public:
  explicit KeyStreams(std::uint64_t seed) : random_(seed) {}

  Burst NextBurst();
  // Erases the line, then types an answer for `question` (answers.h) and
  // Enter, now and then with the cursor taken back to the line's start
  // first, so that Enter comes inside a line of several rows.
  AnswerKeys Answer(Question question);
  // A paste of digits longer than the line, in one write.
  std::string Paste();
  // A few harmless keys typed right behind an answer, while the program is
  // still writing its next question: thrown away, or typed into the next
  // line, where they enter at most `characters` characters.
  struct TypedKeys {
    std::string bytes;
    std::size_t characters = 0;
  };
  TypedKeys TypedAhead();

  // Uniform in [0, n).
  std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : random_() % n; }
  bool Chance(int percent) { return Below(100) < static_cast<std::uint64_t>(percent); }

 private:
  Burst BurstOfWrites();
  std::string Piece();
  std::string PrintableRun(std::size_t length);
  std::string Latin1(std::size_t count);
  std::string WideUtf8();
  std::string BadUtf8();
  std::string BrokenSequence();
  // A key's sequence that starts with Esc, and a place to cut it after its
  // Esc (or its "[").
  std::string EscapeSpelling();
  // A terminal's reply of `length` bytes of text: terminated (BEL, ST, C1 ST)
  // or cancelled (CAN, SUB), or with `open` left without an end.
  std::string LongReply(std::size_t length, bool open = false);
  // The answer's text, typed with a slow key, a late rest or a long reply
  // inside it; the writes end with the text typed, Enter not yet.
  void TypeAnswerText(const std::string& text, AnswerKeys& keys);

  std::mt19937_64 random_;
};

}  // namespace morvel::soak
