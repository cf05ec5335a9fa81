// The real terminal, seen from outside: the probe program runs in a
// pseudo-terminal and the test reads its modes through a slave descriptor it
// keeps, its output through the master, and its end through wait4.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/terminal_undo.h"

namespace morvel::console {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Bounds each wait on its own, not a whole test: every call of WaitFor, WaitForModes or Wait
// starts a fresh ten seconds, so a hung probe makes its test fail instead of blocking the run.
constexpr auto kDeadline = 10s;

// Modes a user might have: cooked, with a few settings out of the ordinary
// so that "put back exactly" means something.
termios StartingModes(int slave) {
  termios modes{};
  tcgetattr(slave, &modes);
  modes.c_iflag |= ICRNL | IXON | IXOFF | BRKINT;
  modes.c_oflag |= OPOST | ONLCR;
  modes.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
  // Raw accepts only VMIN 1 and VTIME 0, so 5 and 2 make both steps visible: the probe must change
  // them to become raw, and must bring back these very values at the end.
  modes.c_cc[VMIN] = 5;
  modes.c_cc[VTIME] = 2;
  modes.c_cc[VERASE] = 0x08;
  cfsetspeed(&modes, B9600);
  return modes;
}

// Compares field by field, since the structure may hold padding whose bytes mean nothing. The
// control characters are compared as a whole array, so a change to any one of them, not just VMIN
// or VTIME, counts as a difference.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_line == b.c_line &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

std::string Describe(const termios& m) {
  std::ostringstream text;
  // The two control characters are turned into int because a stream would print an unsigned char
  // as a character. They come out in hexadecimal like the flags.
  text << std::hex << "iflag=" << m.c_iflag << " oflag=" << m.c_oflag << " cflag=" << m.c_cflag
       << " lflag=" << m.c_lflag << " vmin=" << int{m.c_cc[VMIN]}
       << " vtime=" << int{m.c_cc[VTIME]};
  return text.str();
}

// What Wait learned about the probe. `status` is the raw word from wait4, to be taken apart with
// the W* macros, and it has a meaning only when `finished` is true.
struct Ending {
  bool finished = false;  // false: still running at the deadline, then killed
  int status = 0;
  double cpu_seconds = 0;
};

// What the child does with its streams once the pseudo-terminal is its own.
struct ProbeSetup {
  bool controlling = true;  // the pty becomes the probe's controlling terminal
  // Rows, columns, then two pixel sizes left at zero. SizeTest passes zero rows or columns to
  // stand for a display that does not tell its size.
  winsize size{24, 80, 0, 0};
  std::function<void()> in_child;  // redirections, after the pty is on 0, 1, 2
  // The probe runs as a job of a tiny shell (its own process group in the
  // foreground), so that it can really be stopped: in the session leader's
  // orphaned group the kernel drops stop signals.
  bool as_job = false;
  // Set in the probe's environment after TERM=probe-term, which they may
  // replace; LINES and COLUMNS are unset unless given here.
  std::vector<std::pair<std::string, std::string>> environment;
  bool term_unset = false;  // no TERM at all
};

// The tiny shell: starts the probe as a job, says "[stopped]" when it stops,
// and on a line typed at the terminal brings it back to the foreground and
// continues it. Ends with the job's status.
[[noreturn]] void RunAsJob(char** argv) {
  signal(SIGTTOU, SIG_IGN);  // so the shell may take the terminal back
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    // An ignored signal stays ignored across exec, so without this the probe would inherit the
    // shell's setting and not the default a real job starts with.
    signal(SIGTTOU, SIG_DFL);
    execv(argv[0], argv);
    _exit(127);
  }
  // Done here as well as in the child, because either may run first after the fork: the group has
  // to exist before tcsetpgrp can hand it the terminal.
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  for (;;) {
    int status = 0;
    // WUNTRACED makes waitpid report a stop too; without it the call would return only at the
    // job's end and the stopped case would never be seen.
    if (waitpid(job, &status, WUNTRACED) != job) _exit(126);
    if (WIFSTOPPED(status)) {
      // The shell must be in the foreground again before it reads below, since a read from a
      // background group brings SIGTTIN instead of the line.
      tcsetpgrp(STDIN_FILENO, getpgrp());
      const char stopped[] = "[stopped]\n";
      if (write(STDOUT_FILENO, stopped, sizeof stopped - 1) < 0) _exit(126);
      char line[64];
      if (read(STDIN_FILENO, line, sizeof line) <= 0) _exit(126);
      // The terminal is handed over before SIGCONT. In the other order the job could wake while
      // still in the background and be stopped by SIGTTOU as it sets its modes.
      tcsetpgrp(STDIN_FILENO, job);
      kill(-job, SIGCONT);
      continue;
    }
    // Folds the job's end into one exit code, as shells do: exit 3 stays 3, and an end by signal
    // 15 becomes 128 + 15 = 143.
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
}

// Runs the probe program in a fresh pseudo-terminal and owns both ends of it and the child
// process. Output is collected only while one of the waiting methods runs, so a test has to wait
// for a text before it looks for it in output(). With `as_job`, pid() and the ending belong to the
// tiny shell, and the probe itself is reached through ForegroundGroup().
class Probe {
 public:
  Probe(std::vector<std::string> args, ProbeSetup setup = {}) {
    // On failure pid_ stays -1 and nothing is started; a constructor cannot use the ASSERT macros,
    // which return a value-less result, so the failure is recorded and the test's next wait fails.
    if (openpty(&master_, &slave_, nullptr, nullptr, &setup.size) != 0) {
      ADD_FAILURE() << "openpty: " << std::strerror(errno);
      return;
    }
    before_ = StartingModes(slave_);
    tcsetattr(slave_, TCSANOW, &before_);
    // Read back after setting, because the terminal driver may not take every requested bit. The
    // baseline for SameModes is what the terminal really holds, not what was asked for.
    tcgetattr(slave_, &before_);
    // Keeps the test from ever blocking on the master: Pump waits in poll with a time limit, and
    // the read after it returns at once whatever happens.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    const int child_slave = dup(slave_);
    pid_ = fork();
    if (pid_ == 0) {
      // The child must not keep a copy of the master: the terminal hangs up only when the last one
      // is closed, so CloseMaster in the test would otherwise have no effect.
      close(master_);
      close(slave_);
      if (setup.controlling) {
        // Starts a new session, makes the pty its controlling terminal and puts it on descriptors
        // 0, 1 and 2.
        login_tty(child_slave);
      } else {
        // A new session has no controlling terminal, and duplicating an open descriptor does not
        // give it one. The probe has the pty on its streams, yet the kernel will send it no SIGHUP
        // for it.
        setsid();
        for (int fd = 0; fd < 3; ++fd) dup2(child_slave, fd);
        close(child_slave);
      }
      if (setup.in_child) setup.in_child();
      // Several tests end the probe by signals that dump core by default, such as SIGQUIT, SIGABRT
      // and SIGSEGV; a limit of zero keeps core files from being left behind.
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      setenv("TERM", "probe-term", 1);
      unsetenv("LINES");
      unsetenv("COLUMNS");
      // The order decides: the defaults come first, so {"TERM", "sun"} replaces probe-term and a
      // given LINES survives the unsetenv above. `term_unset` is applied last and wins over both.
      for (const auto& [name, value] : setup.environment) setenv(name.c_str(), value.c_str(), 1);
      if (setup.term_unset) unsetenv("TERM");
      // The pointers refer to the strings in `args`, which live until exec replaces the process.
      // execv finds the end of the list by the null pointer added last.
      std::vector<char*> argv{const_cast<char*>(MORVEL_TERMINAL_PROBE)};
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      // Does not return: the tiny shell takes the place of the probe as session leader and starts
      // the probe itself.
      if (setup.as_job) RunAsJob(argv.data());
      execv(argv[0], argv.data());
      // Reached only if execv failed. _exit leaves without running the exit handlers or flushing
      // the buffers copied from the test program.
      _exit(127);
    }
    close(child_slave);
  }

  ~Probe() {
    // The test on pid_ matters: kill with -1 would signal every process the user may signal. A
    // reaped probe is skipped because its number may already belong to another process.
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  pid_t pid() const { return pid_; }
  const termios& before() const { return before_; }
  const std::string& output() const { return output_; }

  // Asks through the slave descriptor the test holds, so it answers both while the probe runs and
  // after it has ended.
  termios Modes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
  }

  void Send(std::string_view bytes) {
    // The master does not block, so `bytes` must fit into the terminal's input queue at once; a
    // short write is reported as a failure. The assertion leaves only this method, not the calling
    // test.
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The process group the terminal belongs to now.
  pid_t ForegroundGroup() const { return tcgetpgrp(master_); }

  // Waits until the slave's modes satisfy `check`.
  bool WaitForModes(const std::function<bool(const termios&)>& check) {
    const auto deadline = Clock::now() + kDeadline;
    while (!check(Modes())) {
      if (Clock::now() > deadline) return false;
      // Output is read between two looks at the modes, so a probe that is writing cannot get stuck
      // on a full terminal buffer before it changes them.
      Pump(10);
    }
    return true;
  }

  // Hangs up the terminal as if its window had gone. The -1 tells Pump that there is nothing left
  // to read and keeps the destructor from closing the descriptor twice.
  void CloseMaster() {
    close(master_);
    master_ = -1;
  }

  // Reads the output until `text` has appeared after `from`.
  bool WaitFor(std::string_view text, std::size_t from = 0) {
    const auto deadline = Clock::now() + kDeadline;
    while (output_.find(text, from) == std::string::npos) {
      // Gives up early when Pump says no more output can come. A quiet 50 milliseconds is no such
      // case: Pump then returns true and the search goes on until the deadline.
      if (Clock::now() > deadline || !Pump(50))
        return output_.find(text, from) != std::string::npos;
    }
    return true;
  }

  // Waits for the probe to end, reading its output meanwhile.
  Ending Wait() {
    Ending ending;
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline) {
      rusage usage{};
      // WNOHANG lets the loop go on emptying the terminal; a blocking wait would never end for a
      // probe that is itself blocked writing to a full buffer. wait4 is used for the processor
      // time it reports with the status.
      const pid_t done = wait4(pid_, &ending.status, WNOHANG, &usage);
      if (done == pid_) {
        reaped_ = true;
        ending.finished = true;
        // User and system time, seconds and microseconds added: 0 s + 300000 µs of the one and 0 s
        // + 150000 µs of the other give 0.45.
        ending.cpu_seconds =
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        // What the probe wrote just before its end may still be in the terminal's buffer. Pump(0)
        // takes it piece by piece and returns false once nothing is waiting, so output() is
        // complete for checks on its last bytes.
        while (Pump(0)) {
        }
        return ending;
      }
      Pump(10);
    }
    // The deadline passed: `finished` is still false, and the probe is left running for the
    // destructor to kill.
    return ending;
  }

 private:
  // One wait of at most `milliseconds` for output; false when none can come.
  bool Pump(int milliseconds) {
    if (master_ < 0) {
      // With the master closed this is only a sleep, so that Wait polls for the probe's end at a
      // steady pace instead of spinning. It returns false because no output can follow.
      poll(nullptr, 0, milliseconds);
      return false;
    }
    pollfd in{master_, POLLIN, 0};
    // A timeout means "keep waiting" when there was a wait, but "nothing there" for Pump(0); this
    // is what lets the draining loop in Wait come to an end.
    if (poll(&in, 1, milliseconds) <= 0) return milliseconds > 0;
    char bytes[4096];
    const ssize_t got = read(master_, bytes, sizeof bytes);
    if (got <= 0) return false;
    output_.append(bytes, static_cast<std::size_t>(got));
    return true;
  }

  int master_ = -1;
  // Kept open for the life of the object. It lets Modes() work after the probe's end, and as long
  // as one slave descriptor is open, reading the master does not fail when the probe closes its
  // own.
  int slave_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  termios before_{};
  // All output since the start, never shortened, so a size noted at one moment can serve later as
  // the place to search from.
  std::string output_;
};

::testing::AssertionResult Raw(const termios& m) {
  std::vector<std::string> wrong;
  const auto off = [&](tcflag_t flags, tcflag_t bit, const char* name) {
    if ((flags & bit) != 0) wrong.push_back(name);
  };
  off(m.c_lflag, ECHO, "ECHO");
  off(m.c_lflag, ICANON, "ICANON");
  off(m.c_lflag, ISIG, "ISIG");
  off(m.c_lflag, IEXTEN, "IEXTEN");
  off(m.c_iflag, IXON, "IXON");
  off(m.c_iflag, IXOFF, "IXOFF");
  off(m.c_iflag, ICRNL, "ICRNL");
  off(m.c_iflag, INLCR, "INLCR");
  off(m.c_iflag, IGNCR, "IGNCR");
  off(m.c_iflag, ISTRIP, "ISTRIP");
  off(m.c_iflag, BRKINT, "BRKINT");
  off(m.c_oflag, OPOST, "OPOST");
  // The character size is a field of several bits, so it has to be masked and compared as a whole;
  // testing for a single bit would not tell CS8 from the others.
  if ((m.c_cflag & CSIZE) != CS8) wrong.push_back("not CS8");
  // One byte is enough to end a read, and no timer runs: each key is delivered as soon as it is
  // typed.
  if (m.c_cc[VMIN] != 1 || m.c_cc[VTIME] != 0) wrong.push_back("VMIN/VTIME");
  if (wrong.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "still set:";
  for (const auto& name : wrong) failure << " " << name;
  return failure << " (" << Describe(m) << ")";
}

// Turns an ending into text so that a failed comparison says what happened. WTERMSIG leaves out
// the core-dump flag, so the text is the same with or without a dump.
std::string ExitText(const Ending& e) {
  if (!e.finished) return "still running at the deadline";
  if (WIFEXITED(e.status)) return "exit " + std::to_string(WEXITSTATUS(e.status));
  if (WIFSIGNALED(e.status)) return std::string("signal ") + strsignal(WTERMSIG(e.status));
  return "status " + std::to_string(e.status);
}

// Must build the same text as the signal branch of ExitText, since the two are compared as
// strings.
std::string ExitBy(int signal) { return std::string("signal ") + strsignal(signal); }

TEST(TerminalTest, RawWhileRunningAndExactlyRestoredAtNormalEnd) {
  Probe probe({"keys"});
  ASSERT_TRUE(probe.WaitFor("ready"));
  EXPECT_TRUE(Raw(probe.Modes()));
  probe.Send("q");
  const Ending ending = probe.Wait();
  EXPECT_EQ(ExitText(ending), "exit 0");
  EXPECT_TRUE(SameModes(probe.Modes(), probe.before()))
      << Describe(probe.Modes()) << " vs " << Describe(probe.before());
  // ends_with also shows that nothing was written to the terminal after the restore sequence.
  EXPECT_TRUE(probe.output().ends_with("<restored>")) << probe.output();
}

struct WayOut {
  // Becomes part of the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P, so it
  // must be unique within its suite and use only letters, digits and underscores.
  const char* name;
  const char* mode;
  int send_signal;  // 0: the probe is sent a key instead
  std::string ending;
};
// GoogleTest finds this by the type's namespace and prints the case's name in messages, where it
// would otherwise dump the structure's bytes.
void PrintTo(const WayOut& c, std::ostream* os) { *os << c.name; }

class WaysOutTest : public ::testing::TestWithParam<WayOut> {};

TEST_P(WaysOutTest, RestoresModesAndSequenceThenEndsAsExpected) {
  const WayOut& way = GetParam();
  Probe probe({way.mode});
  ASSERT_TRUE(probe.WaitFor("ready"));
  ASSERT_TRUE(Raw(probe.Modes()));
  // The restore sequence is looked for only from here on, so one written before the way out was
  // taken would not count.
  const std::size_t ready_at = probe.output().size();
  if (way.send_signal != 0) {
    kill(probe.pid(), way.send_signal);
  } else {
    // The crash and exit modes read one event before they act; this key is that event, and it
    // gives the test time to check the raw modes first.
    probe.Send("k");
  }
  const Ending ending = probe.Wait();
  EXPECT_EQ(ExitText(ending), way.ending);
  EXPECT_TRUE(SameModes(probe.Modes(), probe.before()))
      << Describe(probe.Modes()) << " vs " << Describe(probe.before());
  EXPECT_NE(probe.output().find("<restored>", ready_at), std::string::npos) << probe.output();
}

INSTANTIATE_TEST_SUITE_P(Endings, WaysOutTest,
                         ::testing::Values(WayOut{"Term", "keys", SIGTERM, ExitBy(SIGTERM)},
                                           WayOut{"Hup", "keys", SIGHUP, ExitBy(SIGHUP)},
                                           WayOut{"Quit", "keys", SIGQUIT, ExitBy(SIGQUIT)},
                                           WayOut{"Abort", "keys", SIGABRT, ExitBy(SIGABRT)},
                                           WayOut{"Crash", "crash", 0, ExitBy(SIGSEGV)},
                                           WayOut{"ExitWithoutUnwinding", "exit", 0, "exit 3"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(TerminalTest, ControlKeysArriveAsBytes) {
  // Break, suspend, quit, flow control, literal-next, discard and CR: none
  // may be taken by the terminal on the way.
  Probe probe({"keys"});
  ASSERT_TRUE(probe.WaitFor("ready"));
  probe.Send("\x03\x1a\x1c\x13\x11\x16\x0f\r");
  probe.Send("q");
  const Ending ending = probe.Wait();
  ASSERT_EQ(ExitText(ending), "exit 0") << probe.output();
  std::string received;
  std::istringstream lines(probe.output());
  for (std::string line; std::getline(lines, line);) {
    // A line "bytes 03 \r" has 10 characters: 6 are skipped and 10 - 7 = 3 are kept, giving "03 ".
    // Joining the lines makes the result independent of how many reads the keys were spread over.
    if (line.starts_with("bytes ")) received += line.substr(6, line.size() - 7);  // minus CR
  }
  EXPECT_EQ(received, "03 1a 1c 13 11 16 0f 0d 71 ");
}

TEST(TerminalTest, NonBlockingDisplayStillGetsEveryByte) {
  // Left non-blocking by some other program, the terminal refuses a large
  // write part way (EAGAIN); the rest must follow, not be lost.
  ProbeSetup setup;
  setup.in_child = [] {
    // The flag belongs to the open file description, which duplicated descriptors share, so
    // setting it through standard output also reaches the others made from the same slave.
    fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
  };
  Probe probe({"burst"}, setup);
  ASSERT_TRUE(probe.WaitFor("done"));
  const std::string& out = probe.output();
  // Skips the 7 bytes of "ready\r\n", so that `body` is what lies between the greeting and "done":
  // exactly the 262144 bytes of the burst, with none missing and no other byte among them.
  const std::size_t from = out.find("ready\r\n") + 7;
  const std::string body = out.substr(from, out.find("done") - from);
  EXPECT_EQ(body.size(), 256u * 1024);
  EXPECT_EQ(body.find_first_not_of('x'), std::string::npos);
  probe.Send("q");
  EXPECT_EQ(ExitText(probe.Wait()), "exit 0");
}

TEST(TerminalTest, InterruptSignalIsABreakFromTheWaitingRead) {
  Probe probe({"keys"});
  ASSERT_TRUE(probe.WaitFor("ready"));
  // Sent with kill, because a typed Ctrl-C reaches the raw probe as the byte 03 and raises no
  // signal.
  kill(probe.pid(), SIGINT);
  ASSERT_TRUE(probe.WaitFor("break\r\n"));
  // Taken once: the next read waits for a key again.
  probe.Send("q");
  EXPECT_EQ(ExitText(probe.Wait()), "exit 0");
  EXPECT_EQ(probe.output().find("break", probe.output().find("break") + 1), std::string::npos)
      << probe.output();
}

TEST(TerminalTest, StoppedJobGivesTheTerminalBackAndTakesItAgainOnContinue) {
  ProbeSetup setup;
  setup.as_job = true;
  Probe probe({"keys"}, setup);
  ASSERT_TRUE(probe.WaitFor("ready"));
  ASSERT_TRUE(Raw(probe.Modes()));
  const std::size_t ready_at = probe.output().size();
  // The negative number addresses the whole foreground group, which is the probe's own. The shell
  // is in another group and stays awake to notice the stop.
  kill(-probe.ForegroundGroup(), SIGTSTP);
  ASSERT_TRUE(probe.WaitFor("[stopped]", ready_at)) << probe.output();
  EXPECT_NE(probe.output().find("<restored>", ready_at), std::string::npos) << probe.output();
  EXPECT_TRUE(SameModes(probe.Modes(), probe.before())) << Describe(probe.Modes());
  // Any line would do, as the shell does not look at it; the newline is what matters, since the
  // restored cooked modes hold input back until a line is complete.
  probe.Send("fg\n");
  // The probe takes the terminal again some time after SIGCONT, so the modes are polled. A "q"
  // typed while they were still cooked would wait for a newline.
  EXPECT_TRUE(probe.WaitForModes([](const termios& m) { return static_cast<bool>(Raw(m)); }));
  probe.Send("q");
  EXPECT_EQ(ExitText(probe.Wait()), "exit 0") << probe.output();
  EXPECT_TRUE(SameModes(probe.Modes(), probe.before()));
}

struct Hangup {
  const char* name;
  const char* mode;
  bool controlling;
};
void PrintTo(const Hangup& c, std::ostream* os) { *os << c.name; }

class HangupTest : public ::testing::TestWithParam<Hangup> {};

// Without a controlling terminal no SIGHUP comes: the probe must notice the
// hangup itself, in a read or in a write.
TEST_P(HangupTest, EndsPromptlyAsByHangup) {
  const Hangup& hangup = GetParam();
  ProbeSetup setup;
  setup.controlling = hangup.controlling;
  Probe probe({hangup.mode}, setup);
  ASSERT_TRUE(probe.WaitFor("ready"));
  probe.CloseMaster();
  const Ending ending = probe.Wait();
  EXPECT_EQ(ExitText(ending), ExitBy(SIGHUP));
  // Ending in time is not enough: a probe that spun on failing reads or writes before it gave up
  // would show here as processor time.
  EXPECT_LT(ending.cpu_seconds, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Hangups, HangupTest,
                         ::testing::Values(Hangup{"WaitingControlling", "keys", true},
                                           Hangup{"WaitingNotControlling", "keys", false},
                                           Hangup{"WritingControlling", "flood", true},
                                           Hangup{"WritingNotControlling", "flood", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A pipe holding `bytes`, put on standard input.
std::function<void()> InputFrom(std::string bytes) {
  // `bytes` is captured by copy, because the function runs in the child long after InputFrom has
  // returned.
  return [bytes] {
    int ends[2];
    if (pipe(ends) != 0) _exit(126);
    // Written before anyone reads, so the bytes have to fit into the pipe's buffer; the few used
    // here do.
    if (write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      _exit(126);
    // The child must not hold the writing end itself, or its read would wait for more instead of
    // seeing the end of the input.
    close(ends[1]);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
  };
}

std::string TempPath(const char* name) {
  // The process number keeps parallel runs apart. It has to be taken in the test, before the fork,
  // since the child would get another name; the tests therefore capture the finished path.
  return ::testing::TempDir() + "morvel_terminal_" + name + "_" + std::to_string(getpid());
}

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST(TerminalTest, RedirectedInputIsReadToItsEnd) {
  ProbeSetup setup;
  setup.in_child = InputFrom("ab\x03");
  Probe probe({"keys"}, setup);
  const Ending ending = probe.Wait();
  EXPECT_EQ(ExitText(ending), "exit 0");
  EXPECT_NE(probe.output().find("keyboard=0 output=1 display=1"), std::string::npos)
      << probe.output();
  // The 03 comes from a pipe and is plain data: it is shown as a byte, not as a break.
  EXPECT_NE(probe.output().find("bytes 61 62 03 \r\neof\r\n"), std::string::npos) << probe.output();
  EXPECT_TRUE(SameModes(probe.Modes(), probe.before()));
}

TEST(TerminalTest, RedirectedOutputGetsNoDisplayBytes) {
  const std::string path = TempPath("output");
  ProbeSetup setup;
  setup.in_child = [path] {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDOUT_FILENO);
    close(file);
  };
  Probe probe({"streams"}, setup);
  ASSERT_TRUE(probe.WaitFor("on-display"));
  EXPECT_TRUE(Raw(probe.Modes()));
  // The greeting itself arrives on the terminal, although standard output is a file, since the
  // probe prefers the display for its messages.
  EXPECT_NE(probe.output().find("keyboard=1 output=0 display=1"), std::string::npos)
      << probe.output();
  probe.Send("q");
  EXPECT_EQ(ExitText(probe.Wait()), "exit 0");
  EXPECT_EQ(Contents(path), "on-output\r\n");
  EXPECT_TRUE(SameModes(probe.Modes(), probe.before()));
  unlink(path.c_str());
}

TEST(TerminalTest, WithNoTerminalAtAllOnlyTheOutputIsWritten) {
  const std::string path = TempPath("none");
  ProbeSetup setup;
  setup.controlling = false;
  setup.in_child = [path, input = InputFrom("q")] {
    input();
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDOUT_FILENO);
    close(file);
  };
  Probe probe({"streams"}, setup);
  EXPECT_EQ(ExitText(probe.Wait()), "exit 0");
  EXPECT_EQ(Contents(path),
            "keyboard=0 output=0 display=0 size=24x80 type=probe-term\r\nready\r\n"
            "on-output\r\nbytes 71 \r\n");
  // Standard error is still the pty here, so an empty output shows that it is not taken for a
  // display, and that neither "on-display" nor the restore sequence went there.
  EXPECT_EQ(probe.output(), "");
  unlink(path.c_str());
}

struct SizeCase {
  const char* name;
  // Given to the pty as its size; 0 means not told. The two are settled separately: 0 rows and 132
  // columns give 24x132.
  unsigned short rows, columns;
  std::vector<std::pair<std::string, std::string>> environment;
  const char* shown;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class SizeTest : public ::testing::TestWithParam<SizeCase> {};

// What the display says; where it says nothing, LINES and COLUMNS, then the
// entry's lines# and cols#, then 24 x 80.
TEST_P(SizeTest, TakenFromTheDisplayOrWhatStandsInForIt) {
  ProbeSetup setup;
  setup.size = {GetParam().rows, GetParam().columns, 0, 0};
  setup.environment = GetParam().environment;
  Probe probe({"keys"}, setup);
  // Nothing ends this probe: it is still waiting for keys when the test is over, and the
  // destructor kills it.
  ASSERT_TRUE(probe.WaitFor("ready"));
  // The text on both sides makes the match exact, so that an expected 24x80 would not be found in
  // 24x800.
  EXPECT_NE(probe.output().find(std::string(" size=") + GetParam().shown + " type="),
            std::string::npos)
      << probe.output();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeTest,
    ::testing::Values(
        SizeCase{"Told", 30, 100, {{"LINES", "50"}, {"COLUMNS", "200"}}, "30x100"},
        SizeCase{"UnknownTypeNothingElse", 0, 0, {}, "24x80"},
        SizeCase{"ColumnsToldOnly", 0, 132, {}, "24x132"},
        SizeCase{"FromTheVariables", 0, 0, {{"LINES", "50"}, {"COLUMNS", "200"}}, "50x200"},
        SizeCase{"FromTheEntry", 0, 0, {{"TERM", "sun"}}, "34x80"},
        SizeCase{
            "VariablesBeforeTheEntry", 0, 0, {{"TERM", "screen-w"}, {"LINES", "40"}}, "40x132"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// TERM unset or unknown: one line on standard error before anything else,
// wherever standard error goes; a known type, or no terminal at all to draw
// on, says nothing.
struct WarningCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> environment;
  bool unsetTerm;
  std::string warning;  // empty: none
};
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class UnknownTypeWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(UnknownTypeWarning, IsOneLineBeforeAnythingElse) {
  const std::string path = TempPath("stderr");
  ProbeSetup setup;
  setup.environment = GetParam().environment;
  setup.term_unset = GetParam().unsetTerm;
  setup.in_child = [path] {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
  };
  Probe probe({"keys"}, setup);
  ASSERT_TRUE(probe.WaitFor("ready"));
  probe.Send("q");
  EXPECT_EQ(ExitText(probe.Wait()), "exit 0");
  // Compared as a whole, so a second line or a repeated warning fails, and so does any text at all
  // for a known type.
  EXPECT_EQ(Contents(path), GetParam().warning);
  EXPECT_TRUE(probe.output().starts_with("keyboard=1 output=1")) << probe.output();
  unlink(path.c_str());
}

// The shortened type is 98 + 3 + 99 = 200 characters long, dots included. Control and non-ASCII
// bytes of TERM are expected as visible escapes, so they cannot act on the terminal that shows the
// warning.
INSTANTIATE_TEST_SUITE_P(
    Types, UnknownTypeWarning,
    ::testing::Values(
        WarningCase{"Unknown",
                    {},
                    false,
                    "morvel: terminal type 'probe-term' is unknown; using plain line mode\n"},
        WarningCase{"Unset", {}, true, "morvel: TERM is not set; using plain line mode\n"},
        WarningCase{
            "Empty", {{"TERM", ""}}, false, "morvel: TERM is not set; using plain line mode\n"},
        WarningCase{"ControlsShownAsEscapes",
                    {{"TERM", "x\x1b[2Jy\xff"}},
                    false,
                    "morvel: terminal type 'x\\x1b[2Jy\\xff' is unknown; using plain line mode\n"},
        WarningCase{"ALongTypeCutInItsMiddle",
                    {{"TERM", std::string(10000, 'x')}},
                    false,
                    "morvel: terminal type '" + std::string(98, 'x') + "..." +
                        std::string(99, 'x') + "' is unknown; using plain line mode\n"},
        WarningCase{"Known", {{"TERM", "vt100"}}, false, ""},
        WarningCase{"Dumb", {{"TERM", "dumb"}}, false, ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct OutputFailure {
  const char* name;
  std::function<void()> redirect;
  std::string ending;
  std::string last_output;  // on the terminal, after the restore bytes
};
void PrintTo(const OutputFailure& c, std::ostream* os) { *os << c.name; }

class OutputFailureTest : public ::testing::TestWithParam<OutputFailure> {};

TEST_P(OutputFailureTest, EndsAfterPuttingTheTerminalBack) {
  ProbeSetup setup;
  setup.in_child = GetParam().redirect;
  Probe probe({"streams"}, setup);
  const Ending ending = probe.Wait();
  EXPECT_EQ(ExitText(ending), GetParam().ending);
  EXPECT_TRUE(SameModes(probe.Modes(), probe.before()));
  // Fixes the order: the restore sequence comes first, and any message follows it with nothing
  // after.
  EXPECT_TRUE(probe.output().ends_with("<restored>" + GetParam().last_output)) << probe.output();
}

INSTANTIATE_TEST_SUITE_P(
    Writes, OutputFailureTest,
    ::testing::Values(OutputFailure{"ClosedPipe",
                                    [] {
                                      int ends[2];
                                      if (pipe(ends) != 0) _exit(126);
                                      dup2(ends[1], STDOUT_FILENO);
                                      // Both of these must go before exec. Were the reading end
                                      // still open in the probe itself, the pipe would have a
                                      // reader and the write would succeed.
                                      close(ends[0]);
                                      close(ends[1]);
                                    },
                                    ExitBy(SIGPIPE), ""},
                      OutputFailure{
                          "FullDevice",
                          [] {
                            // This device can be opened for writing, but each write fails for lack
                            // of space, which gives an ordinary error without a signal.
                            const int full = open("/dev/full", O_WRONLY);
                            if (full < 0) _exit(126);
                            dup2(full, STDOUT_FILENO);
                            close(full);
                          },
                          "exit 255",
                          // Written in the user's own modes: LF is CR LF again.
                          "morvel: cannot write standard output: No space left on device\r\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct PrefixCase {
  const char* name;
  std::string bytes;
  std::size_t capacity;
  std::size_t kept;
};
void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.name; }

class FittingPrefixTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(FittingPrefixTest, NeverEndsInsideASequence) {
  EXPECT_EQ(FittingPrefix(GetParam().bytes, GetParam().capacity), GetParam().kept);
}

// The longer sample is a sequence of 4 bytes followed by one of 6. With room for 8 the second
// would be split, so only 4 are kept; with room for 4 the cut falls between them and loses nothing
// of the first.
INSTANTIATE_TEST_SUITE_P(
    Cuts, FittingPrefixTest,
    ::testing::Values(PrefixCase{"FitsWhole", "\x1b[0m\x1b[?25h", 10, 10},
                      PrefixCase{"CutBeforeTheSplitOne", "\x1b[0m\x1b[?25h", 8, 4},
                      PrefixCase{"CutFallsOnAnEscape", "\x1b[0m\x1b[?25h", 4, 4},
                      PrefixCase{"NoSequenceAtAll", "abcdefgh", 4, 4},
                      PrefixCase{"OneSequenceTooLong", "\x1b[0123456789", 5, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RestoreSequenceSlotTest, LatestStoreWinsAndLongOnesAreCut) {
  RestoreSequenceSlot slot;
  slot.Store("\x1b[0m");
  slot.Store("\x1b[?25h");
  EXPECT_EQ(slot.Current(), "\x1b[?25h");
  // Two bytes too long: kCapacity - 2 letters and a sequence of 4. Half of the sequence would fit,
  // but it is dropped whole and only the letters remain.
  const std::string long_one = std::string(RestoreSequenceSlot::kCapacity - 2, 'a') + "\x1b[2J";
  slot.Store(long_one);
  EXPECT_EQ(slot.Current(), std::string(RestoreSequenceSlot::kCapacity - 2, 'a'));
}

}  // namespace
}  // namespace morvel::console
