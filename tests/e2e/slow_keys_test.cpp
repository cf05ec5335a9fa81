// Keys over a slow link: an ssh session with some jitter delivers a key's
// sequence in pieces, the Esc first and the rest tens of milliseconds later.
// The program waits for the rest as long as ESCDELAY says (a default that
// survives such a link), and a rest that comes later still is dropped, never
// typed into the answer. Each case types "4.5" into the first answer, sends
// its pieces with the pause between, then "x" and Enter; what the answer
// became is read off the screen and from the next question's row.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "emulators_agree.h"

namespace morvel::e2e {
namespace {

struct SlowKey {
  const char* name;
  std::optional<std::string> escDelay;  // ESCDELAY, when set
  std::string first;                    // sent at once
  // The pause before the rest: a time, or none to send it only once the
  // program has decided what the first piece was (its wait ran out).
  std::optional<Millis> pause;
  std::string rest;
  std::string answer;  // after "x" is typed over or behind the cursor
  int bells = 0;
};

void PrintTo(const SlowKey& k, std::ostream* os) { *os << k.name; }

const SlowKey kSlowKeys[] = {
    // Within the default wait: the key it was.
    {"LeftSplitAfterEsc60ms", std::nullopt, "\x1b", Millis(60), "[D", "4.x"},
    {"LeftSplitAfterEsc200ms", std::nullopt, "\x1b", Millis(200), "[D", "4.x"},
    {"CtrlLeftSplitInItsParameters", std::nullopt, "\x1b[1;", Millis(120), "5D", "4.x"},
    // Later than the wait, once ESC [ has come: the rest is dropped, and the
    // key that was not understood rings.
    {"LeftsRestAfterTheWait", std::nullopt, "\x1b[", std::nullopt, "D", "4.5x", 1},
    {"CtrlLeftsRestAfterTheWait", std::nullopt, "\x1b[1;", std::nullopt, "5D", "4.5x", 1},
    // ESCDELAY sets the wait, in milliseconds: longer...
    {"EscDelayLonger", "1000", "\x1b", Millis(600), "[D", "4.x"},
    // ... and shorter, where a lone Esc comes sooner and a split arrow is
    // the Esc key and two characters.
    {"EscDelayShorter", "40", "\x1b", std::nullopt, "[D", "[Dx"},
    // A value that is no number of milliseconds leaves the default.
    {"EscDelayNotANumber", "fast", "\x1b", Millis(120), "[D", "4.x"},
};

class SlowKeys : public ::testing::TestWithParam<SlowKey> {};

TEST_P(SlowKeys, AnswerIsWhatTheKeysMeant) {
  const SlowKey& key = GetParam();
  SessionOptions options;
  if (key.escDelay) options.environment = {{"ESCDELAY", *key.escDelay}};
  auto session = StartMorvel(options);
  PtySession& s = *session;
  ASSERT_TRUE(AwaitFirstQuestion(s));
  const std::string question = Question(kBillQuestion, "4.55");
  s.Type("4.5");
  ASSERT_TRUE(s.WaitForRowText(13, question + "4.5")) << s.Dump();
  s.Write(key.first);
  if (key.pause) {
    std::this_thread::sleep_for(*key.pause);
  } else {
    ASSERT_TRUE(s.WaitKeyDecided()) << s.Dump();
  }
  s.Write(key.rest);
  s.Type("x");
  ASSERT_TRUE(s.WaitForRowText(13, question + key.answer)) << s.Dump();
  s.Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(s, 14, Question(kBondQuestion, "4.95")));
  EXPECT_EQ(s.Row(13), question + key.answer);
  EXPECT_EQ(s.Bells(), key.bells);
  ExpectEmulatorsAgree(s);
}

INSTANTIATE_TEST_SUITE_P(E2e, SlowKeys, ::testing::ValuesIn(kSlowKeys),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace morvel::e2e
