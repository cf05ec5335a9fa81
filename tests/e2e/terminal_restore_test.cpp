// However the program ends, the terminal is left as it was found: the same
// termios settings, a visible cursor of the shape it had.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <functional>
#include <ostream>
#include <string>

#include "e2e_support.h"

namespace morvel::e2e {
namespace {

struct Ending {
  std::string name;
  // Ends the program from its first question; returns the exit status.
  std::function<std::optional<ExitStatus>(PtySession&)> end;
  // The status expected, when the ending has one.
  std::optional<int> exitStatus;
};

void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }

std::optional<ExitStatus> NormalEnd(PtySession& s) {
  if (!FirstPassWithDefaults(s)) return std::nullopt;
  s.Type("n<enter>");
  return s.WaitExit();
}

std::optional<ExitStatus> FaultEnd(PtySession& s) {
  s.Type("4.5 %<enter>");
  return HitAnyKey(s);
}

std::optional<ExitStatus> BreakEnd(PtySession& s) {
  // In insert mode, so that the cursor shape has been changed as well.
  s.Type("12<ins><c-c>");
  return HitAnyKey(s);
}

std::function<std::optional<ExitStatus>(PtySession&)> SignalEnd(int sig) {
  return [sig](PtySession& s) {
    s.SendSignal(sig);
    return s.WaitExit();
  };
}

class TerminalRestored : public ::testing::TestWithParam<Ending> {};

TEST_P(TerminalRestored, AfterEveryKindOfEnd) {
  auto session = StartMorvel();
  ASSERT_TRUE(AwaitFirstQuestion(*session));
  // While it waits for a key the keyboard is in raw mode; otherwise the
  // comparison below would prove nothing.
  const termios during = session->TermiosNow();
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << "not in raw mode while waiting";

  const auto status = GetParam().end(*session);
  ASSERT_TRUE(status) << "did not end\n" << session->Dump();
  if (GetParam().exitStatus) {
    EXPECT_TRUE(status->ExitedWith(*GetParam().exitStatus)) << status->Describe();
  }
  const termios after = session->TermiosNow();
  EXPECT_TRUE(SameTermios(session->TermiosAtStart(), after))
      << DescribeTermiosDifference(session->TermiosAtStart(), after) << " (" << status->Describe()
      << ")";
  EXPECT_EQ(session->Style().Describe(), session->StyleAtStart().Describe())
      << "the terminal's own cursor";
}

INSTANTIATE_TEST_SUITE_P(E2e, TerminalRestored,
                         ::testing::Values(Ending{"Normal", NormalEnd, 0},
                                           Ending{"Fault", FaultEnd, 255},
                                           Ending{"Break", BreakEnd, 0},
                                           Ending{"Sigterm", SignalEnd(SIGTERM), std::nullopt},
                                           Ending{"Sighup", SignalEnd(SIGHUP), std::nullopt}),
                         [](const auto& p) { return p.param.name; });

// After a terminating signal the program does not claim success: it ends by
// the signal itself (the handler puts the terminal back and passes it on) or
// with the shell's 128 + signal.
TEST(TerminalRestored, TerminatingSignalIsPassedOn) {
  for (int sig : {SIGTERM, SIGHUP}) {
    auto session = StartMorvel();
    ASSERT_TRUE(AwaitFirstQuestion(*session));
    session->SendSignal(sig);
    const auto status = session->WaitExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->KilledBy(sig) || status->ExitedWith(128 + sig)) << status->Describe();
  }
}

}  // namespace
}  // namespace morvel::e2e
