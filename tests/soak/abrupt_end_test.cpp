// The abrupt ends: a crash, a terminating signal from outside, the terminal
// going away. Whatever happens, the terminal is left as it was found (its
// termios settings, a visible cursor of the terminal's own blinking block,
// even when the program was in insert mode with its steady block), the signal is the reason the
// program gives for ending, and a terminal that has gone costs the program
// neither time nor CPU.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>

#include <fstream>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "process_cpu.h"

namespace morvel::e2e {
namespace {

std::string ProbeBinary() { return MORVEL_PROBE_PATH; }

// Ends by the signal itself, or with the shell's 128 + signal should the
// re-raise not take.
::testing::AssertionResult EndedBy(const std::optional<ExitStatus>& status, int sig) {
  if (!status) return ::testing::AssertionFailure() << "did not end";
  if (status->KilledBy(sig) || status->ExitedWith(128 + sig)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << status->Describe() << ", not " << strsignal(sig);
}

// At the first question, in insert mode, so that every change the program
// makes to the terminal is in force when the end comes.
void IntoInsertMode(PtySession& s) {
  ASSERT_TRUE(AwaitFirstQuestion(s));
  s.Type("12<ins>");
  ASSERT_TRUE(s.WaitFor([&] { return s.Shape() == CursorShape::Block && !s.CursorBlinking(); }))
      << "no insert-mode cursor";
  const termios during = s.TermiosNow();
  ASSERT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << "not in raw mode";
}

void ExpectTerminalPutBack(const PtySession& s) {
  const termios after = s.TermiosNow();
  EXPECT_TRUE(SameTermios(s.TermiosAtStart(), after))
      << DescribeTermiosDifference(s.TermiosAtStart(), after);
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(ShapeName(s.Shape()), ShapeName(CursorShape::Block));
  EXPECT_TRUE(s.CursorBlinking()) << "the insert-mode block was left on";
}

class AbruptEnd : public ::testing::Test {
 protected:
  // SIGQUIT and the crashes dump core by default; not into the build tree.
  void SetUp() override {
    getrlimit(RLIMIT_CORE, &saved_);
    const rlimit none{0, saved_.rlim_max};
    setrlimit(RLIMIT_CORE, &none);
  }
  void TearDown() override { setrlimit(RLIMIT_CORE, &saved_); }

 private:
  rlimit saved_{};
};

struct Crash {
  const char* name;
  int signal;
};

class Crashes : public AbruptEnd, public ::testing::WithParamInterface<Crash> {};

// A real fault in the middle of drawing the answer line.
TEST_P(Crashes, PutTheTerminalBackAndEndByTheSignal) {
  SessionOptions options;
  options.program = ProbeBinary();
  options.arguments = {"--crash", GetParam().name, "--when", "boom"};
  PtySession s(options);
  ASSERT_NO_FATAL_FAILURE(IntoInsertMode(s));
  s.Burst("boom");
  const auto status = s.WaitExit();
  EXPECT_TRUE(EndedBy(status, GetParam().signal)) << s.Dump();
  ExpectTerminalPutBack(s);
}

INSTANTIATE_TEST_SUITE_P(Probe, Crashes,
                         ::testing::Values(Crash{"SIGSEGV", SIGSEGV}, Crash{"SIGBUS", SIGBUS},
                                           Crash{"SIGFPE", SIGFPE}, Crash{"SIGILL", SIGILL},
                                           Crash{"SIGABRT", SIGABRT}),
                         [](const auto& p) { return std::string(p.param.name); });

class Signals : public AbruptEnd, public ::testing::WithParamInterface<int> {};

TEST_P(Signals, FromOutsidePutTheTerminalBackAndEndByTheSignal) {
  auto s = StartMorvel();
  ASSERT_NO_FATAL_FAILURE(IntoInsertMode(*s));
  s->SendSignal(GetParam());
  EXPECT_TRUE(EndedBy(s->WaitExit(), GetParam())) << s->Dump();
  ExpectTerminalPutBack(*s);
}

INSTANTIATE_TEST_SUITE_P(Morvel, Signals, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

// The system call the process is blocked in, from /proc: 1 is write(2) on
// x86-64; -1 when it is running or cannot be told.
long BlockedSystemCall(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(file >> number)) return -1;
  return number;
}
constexpr long kWriteCall = 1;

// Stops reading the terminal and has the program draw until its writes block:
// the label row switched on and off, over the whole width, many times.
::testing::AssertionResult BlockInWrite(PtySession& s) {
  s.StopReading();
  s.Write(std::string(3000, '\x14'));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    if (BlockedSystemCall(s.Pid()) == kWriteCall) {
      // Still there a moment later: blocked, not passing through.
      std::this_thread::sleep_for(Millis(50));
      if (BlockedSystemCall(s.Pid()) == kWriteCall) return ::testing::AssertionSuccess();
    }
    std::this_thread::sleep_for(Millis(10));
  }
  return ::testing::AssertionFailure() << "the program never blocked writing to the terminal";
}

// What ending may cost after the hang-up; /proc counts in clock ticks.
constexpr auto kLittleCpu = std::chrono::milliseconds(100);
constexpr Millis kPromptly{3000};

struct Waiting {
  const char* name;
  // Brings a fresh session to the wait.
  void (*reach)(PtySession&);
};

class HangUpWhileWaiting : public AbruptEnd, public ::testing::WithParamInterface<Waiting> {};

TEST_P(HangUpWhileWaiting, EndsPromptlyAndCheaply) {
  auto s = StartMorvel();
  ASSERT_NO_FATAL_FAILURE(GetParam().reach(*s));
  const auto cpuBefore = soak::ProcessCpuTime(s->Pid());
  ASSERT_TRUE(cpuBefore);
  const auto from = std::chrono::steady_clock::now();
  s->HangUp();
  const auto status = s->WaitExit(kPromptly);
  ASSERT_TRUE(status) << "still running after the hang-up";
  EXPECT_LT(std::chrono::steady_clock::now() - from, kPromptly);
  EXPECT_TRUE(EndedBy(status, SIGHUP));
  EXPECT_LT(status->CpuTime() - *cpuBefore, kLittleCpu);
}

INSTANTIATE_TEST_SUITE_P(Morvel, HangUpWhileWaiting,
                         ::testing::Values(Waiting{"ForAnAnswer",
                                                   [](PtySession& s) { IntoInsertMode(s); }},
                                           Waiting{"ForHitAnyKey",
                                                   [](PtySession& s) {
                                                     IntoInsertMode(s);
                                                     s.Type("<c-c>");
                                                     ASSERT_TRUE(s.WaitForText(kHitAnyKey))
                                                         << s.Dump();
                                                   }}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AbruptEnd, HangUpWhileWritingEndsPromptlyAndCheaply) {
  auto s = StartMorvel(60, 200);
  ASSERT_TRUE(s->WaitForText("? "));
  ASSERT_TRUE(BlockInWrite(*s));
  const auto cpuBefore = soak::ProcessCpuTime(s->Pid());
  ASSERT_TRUE(cpuBefore);
  s->HangUp();
  const auto status = s->WaitExit(kPromptly);
  ASSERT_TRUE(status) << "still running after the hang-up";
  EXPECT_TRUE(EndedBy(status, SIGHUP));
  EXPECT_LT(status->CpuTime() - *cpuBefore, kLittleCpu);
}

// A terminal that takes no more output but is still there: the restoring
// bytes cannot be written, yet a SIGTERM still ends the program, soon, with
// the keyboard's settings put back.
TEST_F(AbruptEnd, SigtermOnAStalledTerminalStillEndsAndRestoresTheSettings) {
  auto s = StartMorvel(60, 200);
  ASSERT_TRUE(s->WaitForText("? "));
  ASSERT_TRUE(BlockInWrite(*s));
  s->SendSignal(SIGTERM);
  const auto status = s->WaitExit(Millis(8000));
  ASSERT_TRUE(status) << "still running after SIGTERM on a stalled terminal";
  EXPECT_TRUE(EndedBy(status, SIGTERM));
  const termios after = s->TermiosNow();
  EXPECT_TRUE(SameTermios(s->TermiosAtStart(), after))
      << DescribeTermiosDifference(s->TermiosAtStart(), after);
}

}  // namespace
}  // namespace morvel::e2e
