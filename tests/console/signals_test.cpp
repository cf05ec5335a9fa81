// Which signals the program catches while it owns the terminal: every one
// whose default action would end it with the terminal left as it was set,
// measured against signal(7), not against the program's own list.

#include "console/terminal/signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>
#include <vector>

namespace morvel::console {
namespace {

// signal(7): the signals whose default action is Term or Core, less SIGKILL
// (which cannot be caught), SIGINT (the break, handled apart) and SIGPIPE
// (ignored: a closed pipe is seen as a write error).
std::vector<int> SignalsThatEndTheProcess() {
  std::vector<int> signals = {SIGABRT, SIGALRM, SIGBUS,  SIGFPE,  SIGHUP,    SIGILL,    SIGIO,
                              SIGPOLL, SIGPROF, SIGPWR,  SIGQUIT, SIGSEGV,   SIGSTKFLT, SIGSYS,
                              SIGTERM, SIGTRAP, SIGUSR1, SIGUSR2, SIGVTALRM, SIGXCPU,   SIGXFSZ};
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

std::string Name(int signal) {
  if (signal >= SIGRTMIN && signal <= SIGRTMAX)
    return "SIGRTMIN+" + std::to_string(signal - SIGRTMIN);
  return std::string("SIG") + sigabbrev_np(signal);
}

struct sigaction Disposition(int signal) {
  struct sigaction action {};
  sigaction(signal, nullptr, &action);
  return action;
}

bool Caught(int signal) {
  const struct sigaction action = Disposition(signal);
  return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

void SetDisposition(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

TEST(SignalHandlers, CatchEverySignalThatWouldEndTheProgram) {
  std::vector<void (*)(int)> before;
  for (int signal : SignalsThatEndTheProcess()) before.push_back(Disposition(signal).sa_handler);
  {
    SignalHandlers handlers;
    for (int signal : SignalsThatEndTheProcess()) EXPECT_TRUE(Caught(signal)) << Name(signal);
    EXPECT_TRUE(Caught(SIGINT));
    EXPECT_EQ(Disposition(SIGPIPE).sa_handler, SIG_IGN);
    // Those whose default is to do nothing are left alone.
    for (int signal : {SIGCHLD, SIGURG}) EXPECT_EQ(Disposition(signal).sa_handler, SIG_DFL);
  }
  // Gone with the handlers: the dispositions found at start are back.
  const std::vector<int> signals = SignalsThatEndTheProcess();
  for (std::size_t i = 0; i < signals.size(); ++i) {
    EXPECT_EQ(Disposition(signals[i]).sa_handler, before[i]) << Name(signals[i]);
  }
}

// nohup, or a background job of a shell without job control: a signal
// ignored at start stays ignored, but a crash signal must still put the
// terminal back, since the kernel ends the process for it anyway.
TEST(SignalHandlers, LeaveSignalsIgnoredAtStartIgnoredButTheCrashSignals) {
  const std::vector<int> ignored = {SIGHUP, SIGUSR1, SIGXCPU, SIGALRM, SIGRTMIN + 3, SIGRTMAX};
  for (int signal : ignored) SetDisposition(signal, SIG_IGN);
  SetDisposition(SIGSEGV, SIG_IGN);
  {
    SignalHandlers handlers;
    for (int signal : ignored) EXPECT_EQ(Disposition(signal).sa_handler, SIG_IGN) << Name(signal);
    EXPECT_TRUE(Caught(SIGSEGV));
    EXPECT_TRUE(Caught(SIGUSR2));
  }
  for (int signal : ignored) {
    EXPECT_EQ(Disposition(signal).sa_handler, SIG_IGN) << Name(signal);
    SetDisposition(signal, SIG_DFL);
  }
  EXPECT_EQ(Disposition(SIGSEGV).sa_handler, SIG_IGN);
  SetDisposition(SIGSEGV, SIG_DFL);
}

}  // namespace
}  // namespace morvel::console
