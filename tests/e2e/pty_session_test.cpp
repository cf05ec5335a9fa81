// The harness itself, driven with the shell: what the tests of the
// calculator rely on when they read a screen, a status or the termios.

#include "pty_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <string>

namespace morvel::e2e {
namespace {

PtySession Shell(const std::string& script, int rows = 5, int columns = 10) {
  SessionOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", script};
  options.rows = rows;
  options.columns = columns;
  return PtySession(options);
}

TEST(PtySession, DrawsWhatTheProgramWritesAndCountsBells) {
  // Ten columns: the eleventh character wraps; the bell and the cursor
  // style arrive through the emulator's callbacks.
  PtySession session = Shell("printf '0123456789ab\\a\\033[4 q\\033[?25l'; echo \"$TERM\"");
  const auto status = session.WaitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  EXPECT_EQ(session.Row(0), "0123456789");
  EXPECT_EQ(session.Row(1), "abxterm-25");
  EXPECT_EQ(session.Row(2), "6color");
  EXPECT_EQ(session.RawRow(4), std::string(10, ' '));
  EXPECT_EQ(session.Bells(), 1);
  EXPECT_EQ(session.Style().Describe(), "steady underline, hidden");
  EXPECT_EQ(session.StyleAtStart().Describe(), "blinking block");
  EXPECT_GT(session.BytesReceived(), 12u);
}

TEST(PtySession, GivesTheExitStatusOrTheSignal) {
  PtySession exits = Shell("exit 3");
  const auto three = exits.WaitExit();
  ASSERT_TRUE(three);
  EXPECT_TRUE(three->ExitedWith(3)) << three->Describe();

  PtySession sleeps = Shell("exec sleep 30");
  EXPECT_FALSE(sleeps.WaitExit(Millis(50)));
  sleeps.SendSignal(SIGTERM);
  const auto killed = sleeps.WaitExit();
  ASSERT_TRUE(killed);
  EXPECT_TRUE(killed->KilledBy(SIGTERM)) << killed->Describe();
}

TEST(PtySession, ReadsTheTermiosAndFeedsTheKeyboard) {
  PtySession session = Shell("stty -echo -icanon; echo ready; read line; echo \"got $line\"");
  ASSERT_TRUE(session.WaitForText("ready")) << session.Dump();
  EXPECT_TRUE(SameTermios(session.TermiosAtStart(), session.TermiosAtStart()));
  EXPECT_FALSE(SameTermios(session.TermiosAtStart(), session.TermiosNow()));
  EXPECT_NE(
      DescribeTermiosDifference(session.TermiosAtStart(), session.TermiosNow()).find("c_lflag"),
      std::string::npos);
  session.Type("hi\n");
  ASSERT_TRUE(session.WaitForText("got hi")) << session.Dump();
}

}  // namespace
}  // namespace morvel::e2e
