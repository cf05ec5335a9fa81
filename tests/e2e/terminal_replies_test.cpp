// What a terminal sends on its own arriving in the middle of an answer: a
// mouse report (a mouse mode left on by another program), the replies to
// another program's questions (a background colour, a setting, the device's
// attributes, the cursor's position), focus events, C1 controls. None of it
// is typed into the answer, and none of it rings the bell: the answer is
// what the user typed around it.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <tuple>

#include "e2e_support.h"

namespace morvel::e2e {
namespace {

struct Reply {
  const char* name;
  std::string bytes;
};

void PrintTo(const Reply& r, std::ostream* os) { *os << r.name; }

const Reply kReplies[] = {
    {"X10Mouse", "\x1b[M !!"},
    {"SgrMouse", "\x1b[<0;12;5M\x1b[<0;12;5m"},
    {"Osc11Reply", "\x1b]11;rgb:0000/0000/0000\x1b\\"},
    {"Osc11ReplyBel", "\x1b]11;rgb:ffff/ffff/ffff\x07"},
    {"DcsReply", "\x1bP1$r0m\x1b\\"},
    {"C1CsiReply", "\xc2\x9b?62;1;6c"},
    {"C1Osc",
     "\xc2\x9d"
     "10;rgb:0/0/0\xc2\x9c"},
    {"CursorPosition", "\x1b[13;50R"},
    {"DeviceAttributes", "\x1b[?1;2c\x1b[>41;354;0c"},
    {"Focus", "\x1b[O\x1b[I"},
};

// Where the first answer is asked: its row and the question.
std::string FirstQuestion() { return Question(kBillQuestion, "4.55"); }

class TerminalReply : public ::testing::TestWithParam<std::tuple<std::string, Reply>> {};

TEST_P(TerminalReply, EntersNothingIntoTheAnswer) {
  const auto& [term, reply] = GetParam();
  auto session = StartMorvelUnder(term);
  PtySession& s = *session;
  const std::string question = FirstQuestion();
  ASSERT_TRUE(s.WaitFor([&] {
    const CursorPos at = s.Cursor();
    return at.col == static_cast<int>(question.size()) && s.Row(at.row) == Trimmed(question);
  })) << s.Dump();
  const int row = s.Cursor().row;
  s.Type("4");
  // As the terminal sends it: in one write, between two keys.
  s.Write(reply.bytes);
  ASSERT_TRUE(s.WaitQuiet(Millis(100)));
  EXPECT_EQ(s.Row(row), question + "4") << s.Dump();
  s.Type("2<enter>");
  ASSERT_TRUE(s.WaitFor([&] { return s.Row(row + 1) == Trimmed(Question(kBondQuestion, "4.95")); }))
      << s.Dump();
  EXPECT_EQ(s.Row(row), question + "42");
  EXPECT_EQ(s.Bells(), 0);
}

// A C1 CSI with nothing after it before the keyboard goes quiet: nothing, and
// what comes late in a CSI's grammar is the rest of it (a digit), dropped.
TEST(TerminalReplyCut, ALoneC1CsiEntersNothing) {
  for (const std::string term : {"xterm-256color", "dumb"}) {
    SCOPED_TRACE(term);
    auto session = StartMorvelUnder(term);
    PtySession& s = *session;
    const std::string question = FirstQuestion();
    ASSERT_TRUE(s.WaitFor([&] { return s.Row(s.Cursor().row) == Trimmed(question); })) << s.Dump();
    const int row = s.Cursor().row;
    s.Type("4");
    s.Write("\xc2\x9b");
    ASSERT_TRUE(s.WaitKeyDecided()) << "the program waits on for the rest";
    s.Type("2<enter>");
    ASSERT_TRUE(s.WaitFor([&] {
      return s.Row(row + 1) == Trimmed(Question(kBondQuestion, "4.95"));
    })) << s.Dump();
    EXPECT_EQ(s.Row(row), question + "4");
    EXPECT_EQ(s.Bells(), 0);
  }
}

// Replies longer than any fixed bound: a clipboard's contents (OSC 52) run
// to kilobytes, and are dropped to their terminator however long, read in
// one go or in the pieces a link cuts them into.
struct LongReply {
  const char* name;
  std::string bytes;
  bool inPieces = false;
};

void PrintTo(const LongReply& r, std::ostream* os) { *os << r.name; }

std::string Base64Like(std::size_t length) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += kAlphabet[(i * 7 + 3) % 64];
  return text;
}

const LongReply kLongReplies[] = {
    {"Osc52Of280Bel", "\x1b]52;c;" + Base64Like(280) + "\x07"},
    {"Osc52Of5000St", "\x1b]52;c;" + Base64Like(5000) + "\x1b\\"},
    {"Osc52Of20000InPieces", "\x1b]52;c;" + Base64Like(20000) + "\x07", true},
    {"DcsOf3000", "\x1bP1$r" + Base64Like(3000) + "\x1b\\"},
    {"C1OscOf1000",
     "\xc2\x9d"
     "52;c;" +
         Base64Like(1000) + "\xc2\x9c"},
    // Without a terminator: cancelled by CAN or SUB, as a terminal takes them.
    {"UnterminatedOscOf2000Cancelled", "\x1b]52;c;" + Base64Like(2000) + "\x18"},
    {"UnterminatedApcOf600Substituted", "\x1b_" + Base64Like(600) + "\x1a"},
};

class LongTerminalReply : public ::testing::TestWithParam<LongReply> {};

TEST_P(LongTerminalReply, EntersNothingIntoTheAnswer) {
  const LongReply& reply = GetParam();
  auto session = StartMorvel();
  PtySession& s = *session;
  const std::string question = FirstQuestion();
  ASSERT_TRUE(AwaitFirstQuestion(s));
  s.Type("4");
  if (reply.inPieces) {
    for (std::size_t at = 0; at < reply.bytes.size(); at += 700) {
      s.Write(reply.bytes.substr(at, 700));
      std::this_thread::sleep_for(Millis(5));
    }
  } else {
    s.Write(reply.bytes);
  }
  s.Type("2<enter>");
  ASSERT_TRUE(AwaitPrompt(s, 14, Question(kBondQuestion, "4.95")));
  EXPECT_EQ(s.Row(13), question + "42");
  EXPECT_EQ(s.Bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(E2e, LongTerminalReply, ::testing::ValuesIn(kLongReplies),
                         [](const auto& test) { return std::string(test.param.name); });

// A long string whose terminator never comes: Ctrl+C still breaks, and once
// the keyboard has been quiet for the escape wait, keys are keys again.
TEST(LongTerminalReplyCut, CtrlCAndThePauseStillEndIt) {
  {
    auto session = StartMorvel();
    PtySession& s = *session;
    ASSERT_TRUE(AwaitFirstQuestion(s));
    s.Write("\x1b]52;c;" + Base64Like(4000) + "\x03");
    ASSERT_TRUE(s.WaitForText("*Break*")) << s.Dump();
    const auto status = HitAnyKey(s);
    ASSERT_TRUE(status) << s.Dump();
    EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  }
  {
    auto session = StartMorvel();
    PtySession& s = *session;
    ASSERT_TRUE(AwaitFirstQuestion(s));
    const std::string reply = "\x1b]52;c;" + Base64Like(4000);
    s.Write(reply);
    ASSERT_TRUE(s.WaitKeyDecided()) << s.Dump();
    s.Type("42<enter>");
    ASSERT_TRUE(AwaitPrompt(s, 14, Question(kBondQuestion, "4.95")));
    EXPECT_EQ(s.Row(13), FirstQuestion() + "42");
    EXPECT_EQ(s.Bells(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(E2e, TerminalReply,
                         ::testing::Combine(::testing::Values("xterm-256color", "dumb"),
                                            ::testing::ValuesIn(kReplies)),
                         [](const auto& test) {
                           std::string term = std::get<0>(test.param);
                           return term.substr(0, term.find('-')) + "_" +
                                  std::get<1>(test.param).name;
                         });

}  // namespace
}  // namespace morvel::e2e
