// However the program ends on a terminal, the cursor is left at the start of
// a row, so that the shell's prompt begins a row of its own instead of
// standing glued to the last question: one line end when the cursor stood
// within a row, none when it was at a row's start already.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "e2e_support.h"
#include "emulators_agree.h"

namespace morvel::e2e {
namespace {

std::string TempPath(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string file = "morvel_e2e_" + std::to_string(::getpid()) + "_" + info->name() + "_" + name;
  for (char& c : file) {
    if (c == '/') c = '_';  // parameterised tests' names
  }
  return ::testing::TempDir() + file;
}

// Whether a SIGINT sent to `pid` is still waiting to be delivered.
bool SigintPending(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
    if ((mask & (1ull << (SIGINT - 1))) != 0) return true;
  }
  return false;
}

// The first question's row as redirected input leaves it: the question's
// text, then the end before its default.
const int kQuestionRow = 13;

class RedirectedInputEnds : public ::testing::TestWithParam<std::string> {};

// The keyboard from a file is read to its end at the first question, which
// then stands without its default; the cursor goes to the next row.
TEST_P(RedirectedInputEnds, OnTheRowBelowTheFirstQuestion) {
  SessionOptions options;
  options.environment = {{"TERM", GetParam()}};
  options.stdinFile = TempPath("in");
  std::ofstream(*options.stdinFile) << "5\r\n4.5\r\n";
  auto session = StartMorvel(options);
  const auto status = session->WaitExit();
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  ExpectBanner(*session);
  EXPECT_EQ(session->Row(kQuestionRow), kBillQuestion) << session->Dump();
  EXPECT_EQ(session->Cursor(), (CursorPos{kQuestionRow + 1, 0})) << session->Dump();
  for (int row = kQuestionRow + 1; row < 25; ++row) EXPECT_EQ(session->Row(row), "") << row;
  if (GetParam() != "dumb") ExpectEmulatorsAgree(*session);
  ::unlink(options.stdinFile->c_str());
}

// A terminal with cursor addressing, and one without (drawn line by line).
INSTANTIATE_TEST_SUITE_P(E2e, RedirectedInputEnds,
                         ::testing::Values("xterm-256color", "screen-256color", "dumb"),
                         [](const auto& p) {
                           std::string name = p.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// A break while a piped keyboard is read to its end, acted on at that end:
// "*Break*" right after the question, no "Hit any key" (no one types
// there), then the line end.
TEST(EndOnARowStart, AfterABreakWithThePipedKeyboard) {
  SessionOptions options;
  options.stdinPipe = true;
  auto session = StartMorvel(options);
  ASSERT_TRUE(session->WaitForRowText(kQuestionRow, kBillQuestion)) << session->Dump();
  ASSERT_TRUE(session->WaitQuiet(Millis(100)));
  session->SendSignal(SIGINT);
  // Only then the end of the input: a break and the end in one wake-up would
  // be an end alone.
  ASSERT_TRUE(session->WaitFor([&] { return !SigintPending(session->Pid()); }));
  session->CloseStdin();
  const auto status = session->WaitExit();
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  EXPECT_EQ(session->Row(kQuestionRow), std::string(kBillQuestion) + "*Break*") << session->Dump();
  EXPECT_EQ(session->Cursor(), (CursorPos{kQuestionRow + 1, 0})) << session->Dump();
  ExpectEmulatorsAgree(*session);
}

// The normal end is at a row's start already: no empty row is added.
TEST(EndOnARowStart, TheNormalEndAddsNoEmptyRow) {
  auto session = StartMorvel();
  ASSERT_TRUE(FirstPassWithDefaults(*session));
  session->Type("n<enter>");
  const auto status = session->WaitExit();
  ASSERT_TRUE(status) << session->Dump();
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  EXPECT_EQ(session->Row(21), std::string(kAgainQuestion) + "n");
  EXPECT_EQ(session->Cursor(), (CursorPos{22, 0})) << session->Dump();
}

// With standard output redirected the terminal shows the answer lines alone:
// one broken off in its middle is left from below its end, one finished and
// then faulted from the row it went on to.
TEST(EndOnARowStart, WhereOnlyTheAnswerLineIsDrawn) {
  const struct {
    const char* name;
    const char* keys;
    int status;
  } cases[] = {
      {"break in the middle of the line", "1234<home><right><c-c>", 0},
      {"fault after the line", "4.5 %<enter>", 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    options.stdoutFile = TempPath("out");
    auto session = StartMorvel(options);
    // The question goes to the file; the terminal shows the line being edited.
    ASSERT_TRUE(session->WaitFor([&] { return session->BytesReceived() > 0; })) << session->Dump();
    session->Type(c.keys);
    const auto status = session->WaitExit();
    ASSERT_TRUE(status) << session->Dump();
    EXPECT_TRUE(status->ExitedWith(c.status)) << status->Describe();
    EXPECT_EQ(session->Cursor().col, 0) << session->Dump();
    EXPECT_EQ(session->Row(session->Cursor().row), "") << session->Dump();
    EXPECT_NE(session->Row(session->Cursor().row - 1), "") << session->Dump();
    ::unlink(options.stdoutFile->c_str());
  }
}

}  // namespace
}  // namespace morvel::e2e
