// Every signal whose default action ends a process, sent at a question to
// the calculator running as a shell's foreground job (a shell that restores
// nothing itself, as dash does): the program ends by that very signal, and
// leaves the terminal as it found it, both its settings (`stty -a`) and the
// modes the program had changed (scroll region, pen, cursor shape and
// visibility), as the terminal shows them to the next program.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace morvel::e2e {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// What `stty -a` says of the terminal at `device` now.
std::string SttyOf(const std::string& device) {
  const std::string command = "stty -a -F " + device + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  std::string text;
  char chunk[512];
  while (const std::size_t got = fread(chunk, 1, sizeof chunk, pipe)) text.append(chunk, got);
  pclose(pipe);
  return text;
}

// The modes the program changes, as a program that comes after it finds
// them: a line feed on the last row scrolls the whole screen (no scroll
// region left), text comes out in the terminal's own colours, and the
// cursor is drawn as the terminal's own.
struct ModesSeen {
  bool wholeScreenScrolls = false;
  CellLook pen;
  CursorStyle cursor;
};

std::string Describe(const ModesSeen& m) {
  std::ostringstream text;
  text << (m.wholeScreenScrolls ? "whole screen scrolls" : "a scroll region is left") << "; pen fg "
       << m.pen.foreground << " bg " << m.pen.background << (m.pen.reverse ? " reverse" : "")
       << "; cursor " << m.cursor.Describe();
  return text.str();
}

::testing::AssertionResult ProbeModes(PtySession& s, ModesSeen& seen) {
  const int last = s.Rows() - 1;
  seen.cursor = s.Style();
  // To the last row by an absolute move, then a line feed from it.
  s.WriteFromAnotherProgram("\x1b[" + std::to_string(last + 1) + ";1HA\r\nB");
  if (!s.WaitFor([&] { return s.RawRow(last).starts_with("B"); })) {
    return ::testing::AssertionFailure() << "the probe was not drawn\n" << s.Dump();
  }
  seen.wholeScreenScrolls = s.RawRow(last - 1).starts_with("A");
  seen.pen = s.Cells()[static_cast<std::size_t>(last * s.Columns())];
  return ::testing::AssertionSuccess();
}

void PrintTo(const ModesSeen& m, std::ostream* os) { *os << Describe(m); }

bool operator==(const ModesSeen& a, const ModesSeen& b) {
  return a.wholeScreenScrolls == b.wholeScreenScrolls && a.pen.foreground == b.pen.foreground &&
         a.pen.background == b.pen.background && a.pen.reverse == b.pen.reverse &&
         a.cursor == b.cursor;
}

// The modes of a terminal no program has touched, on the same emulator.
const ModesSeen& UntouchedModes() {
  static const ModesSeen modes = [] {
    SessionOptions options;
    options.program = "/bin/true";
    PtySession session(std::move(options));
    session.WaitExit();
    ModesSeen seen;
    EXPECT_TRUE(ProbeModes(session, seen));
    return seen;
  }();
  return modes;
}

// The calculator as the job of a tiny shell, in its own process group in the
// foreground, with no core files; the shell notes the terminal's name and
// its settings before the calculator starts.
class JobRun {
 public:
  explicit JobRun(const std::string& shellSetup = "") {
    char pattern[] = "/tmp/morvel-signals-XXXXXX";
    if (mkdtemp(pattern) != nullptr) dir_ = pattern;
    SessionOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", "ulimit -c 0; " + shellSetup + " tty >" + (dir_ / "tty").string() +
                                   "; stty -a >" + (dir_ / "before").string() + "; exec " +
                                   MORVEL_JOB_SHELL_PATH + " " + MorvelBinary()};
    options.keepTranscript = true;
    session_ = std::make_unique<PtySession>(std::move(options));
  }
  ~JobRun() {
    session_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  JobRun(const JobRun&) = delete;
  JobRun& operator=(const JobRun&) = delete;

  PtySession& session() { return *session_; }
  std::string Device() const {
    std::string name = Contents(dir_ / "tty");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
  }
  std::string SttyBefore() const { return Contents(dir_ / "before"); }

  // The job's process group: the shell's one child leads it.
  pid_t Job() const {
    const std::string pid = std::to_string(session_->Pid());
    std::istringstream children(Contents("/proc/" + pid + "/task/" + pid + "/children"));
    pid_t job = -1;
    children >> job;
    return job;
  }

  // As a shell's `kill -SIG %1`: to the whole job.
  void Signal(int signal) const { ::kill(-Job(), signal); }

 private:
  fs::path dir_;
  std::unique_ptr<PtySession> session_;
};

std::string SignalName(int signal) {
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) {
    if (signal == SIGRTMAX) return "RTMAX";
    return "RTMIN" + (signal == SIGRTMIN ? std::string() : "_" + std::to_string(signal - SIGRTMIN));
  }
  return sigabbrev_np(signal);
}

// At the first question, with insert mode on: the cursor's shape, the
// colours and the scroll region are all the program's.
::testing::AssertionResult AtAQuestionInInsertMode(PtySession& s) {
  if (auto r = AwaitFirstQuestion(s); !r) return r;
  s.Type("12<ins>");
  if (!s.WaitFor([&] { return s.Shape() == CursorShape::Block && !s.CursorBlinking(); })) {
    return ::testing::AssertionFailure() << "no insert-mode cursor\n" << s.Dump();
  }
  return ::testing::AssertionSuccess();
}

class TerminatingSignal : public ::testing::TestWithParam<int> {};

TEST_P(TerminatingSignal, EndsByItAfterPuttingTheTerminalBack) {
  const int signal = GetParam();
  JobRun run;
  PtySession& s = run.session();
  ASSERT_TRUE(AtAQuestionInInsertMode(s));
  const std::string before = run.SttyBefore();
  ASSERT_NE(before.find("icanon"), std::string::npos) << before;
  ASSERT_NE(SttyOf(run.Device()), before) << "not in raw mode while waiting";

  run.Signal(signal);
  const auto status = s.WaitExit();
  ASSERT_TRUE(status) << "did not end\n" << s.Dump();
  // The shell ends as its job did: by the same signal.
  EXPECT_TRUE(status->KilledBy(signal)) << status->Describe();

  EXPECT_EQ(SttyOf(run.Device()), before);
  ModesSeen after;
  ASSERT_TRUE(ProbeModes(s, after));
  EXPECT_EQ(after, UntouchedModes());
}

std::vector<int> SignalsThatEndAProcess() {
  // signal(7), Term and Core, that can be caught; SIGINT is the break and
  // SIGPIPE is ignored, each tested elsewhere.
  std::vector<int> signals = {SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,
                              SIGABRT, SIGXCPU, SIGXFSZ, SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM,
                              SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, SIGSYS,  SIGTRAP};
  for (int offset : {0, 1, 7}) signals.push_back(SIGRTMIN + offset);
  signals.push_back(SIGRTMAX);
  return signals;
}

INSTANTIATE_TEST_SUITE_P(E2e, TerminatingSignal, ::testing::ValuesIn(SignalsThatEndAProcess()),
                         [](const auto& test) { return SignalName(test.param); });

// A signal in the middle of an answer: the cursor ends at the start of the
// row below the whole answer, so that what the shell writes then
// ("Terminated") stands on a row of its own and nothing of the answer is
// written over; on a full screen and in line mode, wherever the cursor stood
// in the answer.
struct SignalAtAnAnswer {
  const char* name;
  const char* term;
  std::string keys;
  std::string answer;
  int signal;
};

void PrintTo(const SignalAtAnAnswer& c, std::ostream* os) { *os << c.name; }

class SignalInAnAnswer : public ::testing::TestWithParam<SignalAtAnAnswer> {};

TEST_P(SignalInAnAnswer, EndsAtARowStartBelowIt) {
  const SignalAtAnAnswer& c = GetParam();
  JobRun run(std::string("TERM=") + c.term + "; export TERM;");
  PtySession& s = run.session();
  const std::string question = Question(kBillQuestion, "4.55");
  ASSERT_TRUE(s.WaitFor([&] { return s.Row(s.Cursor().row) == Trimmed(question); })) << s.Dump();
  ASSERT_TRUE(s.WaitQuiet(Millis(100)));
  const int row = s.Cursor().row;
  s.Type(c.keys);
  const std::string shown = question + c.answer;
  const int rows = static_cast<int>((shown.size() + 79) / 80);
  ASSERT_TRUE(s.WaitFor([&] {
    std::string text;
    for (int r = row; r < row + rows; ++r) text += s.RawRow(r);
    return text.starts_with(shown);
  })) << s.Dump();
  ASSERT_TRUE(s.WaitQuiet(Millis(100)));
  run.Signal(c.signal);
  const auto status = s.WaitExit();
  ASSERT_TRUE(status) << s.Dump();
  EXPECT_TRUE(status->KilledBy(c.signal)) << status->Describe();
  EXPECT_EQ(s.Cursor(), (CursorPos{row + rows, 0})) << s.Dump();
  s.WriteFromAnotherProgram("Terminated\r\n");
  ASSERT_TRUE(s.WaitForRowText(row + rows, "Terminated")) << s.Dump();
  std::string text;
  for (int r = row; r < row + rows; ++r) text += s.RawRow(r);
  EXPECT_TRUE(text.starts_with(shown)) << s.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    E2e, SignalInAnAnswer,
    ::testing::Values(
        SignalAtAnAnswer{"FullScreen", "xterm-256color", "4.2", "4.2", SIGTERM},
        SignalAtAnAnswer{"FullScreenCursorInside", "screen-256color", "4.25<left><left>", "4.25",
                         SIGHUP},
        SignalAtAnAnswer{"FullScreenTwoRowsFromTheStart", "xterm-256color",
                         std::string(60, '0') + "4.5<home>", std::string(60, '0') + "4.5", SIGTERM},
        SignalAtAnAnswer{"FullScreenCrash", "xterm-256color", "4.2", "4.2", SIGSEGV},
        SignalAtAnAnswer{"LineMode", "dumb", "4.2", "4.2", SIGTERM},
        SignalAtAnAnswer{"LineModeCursorInside", "dumb", "4.25<left><left>", "4.25", SIGQUIT}),
    [](const auto& test) { return std::string(test.param.name); });

// A signal ignored when the program started (as nohup leaves them) stays
// ignored: the question goes on, and the program ends as usual.
TEST(TerminatingSignal, IgnoredAtStartStaysIgnored) {
  JobRun run("trap '' USR1 ALRM XCPU;");
  PtySession& s = run.session();
  ASSERT_TRUE(AtAQuestionInInsertMode(s));
  for (int signal : {SIGUSR1, SIGALRM, SIGXCPU}) run.Signal(signal);
  s.Type("3<enter>");
  ASSERT_TRUE(AwaitPrompt(s, 14, Question(kBondQuestion, "4.95"))) << s.Dump();
  EXPECT_EQ(s.Row(13), Question(kBillQuestion, "4.55") + "123");
  s.Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(s, 15, Question(kFundsQuestion, "5"))) << s.Dump();
  s.Type("<enter>");
  ASSERT_TRUE(AwaitPrompt(s, 21, kAgainQuestion)) << s.Dump();
  s.Type("n<enter>");
  const auto status = s.WaitExit();
  ASSERT_TRUE(status) << s.Dump();
  EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
  EXPECT_EQ(SttyOf(run.Device()), run.SttyBefore());
}

}  // namespace
}  // namespace morvel::e2e
