// morvel_soak: runs the calculator's probe build in a pseudo-terminal, as
// the foreground job of a small job shell so that a stop really stops it,
// starting at sizes from 20x5 to 200x60 and resized to any from 10x1 to
// 200x60, under a TERM that claims background colour erase and one that does
// not, and types seeded random key streams at it for as long as asked, with
// answers, pastes, resizes and stops among them. After every step, once the
// terminal is quiet, it checks
//   (a) the terminal, as libvterm draws it, equals the program's latest
//       screen model: every cell, its colours, the cursor and its shape;
//       and so do a live tmux, VTE, kitty, GNU screen and Linux console fed
//       the same bytes (screen only under the TERMs without background
//       colour erase, which it lacks, VTE and kitty only under
//       xterm-256color and the Linux console only under linux, their users'
//       TERMs, and the Linux console at the sizes its text mode has), and a
//       live xterm at the end of each session;
//   (b) the bytes the program sent hold no control byte or sequence outside
//       the renderer's vocabulary, so nothing typed reached the terminal raw;
//   (c) the program still answers: a key that only beeps is drawn;
//   (d) it has not ended;
//   (e) what the user must see, worked out from the keys and the answers
//       alone (sight_checks.h), on every one of those terminals: the finished
//       answer as typed, the question being answered, the last report in
//       full and its figures, a paste at the limit, and no label row left
//       behind while stopped or after the end.
// Sessions end in turn by the break key, "n", a fault, SIGTERM or a hang-up,
// each checked for its exit status and for the terminal put back.
//
//   morvel_soak [--seed N] [--seconds S] [--bursts N] [--probe PATH] [--job-shell PATH]
//
// Every failure, of the program or of the harness (an emulator that does not
// answer), prints the seed, the size, the session and burst numbers and the
// bytes sent, the first of each kind in full; the soak then goes on, with the
// next session where this one cannot go on, and fails at the end. The same
// --seed replays the same streams.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "availability.h"
#include "console/screen/capabilities.h"
#include "conversation.h"
#include "emulator_session.h"
#include "failure_log.h"
#include "key_streams.h"
#include "live_emulators.h"
#include "model_difference.h"
#include "model_screenshot.h"
#include "output_vocabulary.h"
#include "process_cpu.h"
#include "process_state.h"
#include "pty_session.h"
#include "screen_reading.h"
#include "sight_checks.h"
#include "snapshot_pipe.h"
#include "terminfo.h"

namespace morvel::soak {
namespace {

using e2e::Millis;
using Clock = std::chrono::steady_clock;

struct Size {
  int rows;
  int columns;
};
constexpr std::array<Size, 5> kSizes = {{{5, 20}, {10, 40}, {25, 80}, {43, 132}, {60, 200}}};
// Each size under each, in turn: one whose terminfo does not claim
// background colour erase, whose sessions every emulator can be held to (so
// it comes first, for short soaks), one whose does, which the program may
// then rely on and GNU screen cannot show, and the Linux console's own.
const std::array<std::string, 3> kTerms = {"screen-256color", "xterm-256color", "linux"};

// The terminal is taken as settled once nothing has come for this long:
// longer than the program's Esc timeout, so that no sequence is still held.
constexpr Millis kQuiet{150};
constexpr Millis kSnapshotQuiet{60};
// Deadlines: generous, since the soak may share the machine with a build or
// run under the sanitizers. A deadline missed is a failure, never a wait.
constexpr Millis kSettleDeadline{20000};
constexpr Millis kAnswerDeadline{5000};
// How long an answer is given to draw before the soak asks whether it left
// the screen as it was.
constexpr Millis kUnchangedScreenWait{1000};
constexpr Millis kEndDeadline{10000};
// How long a screen may take to be right once quiet.
constexpr Millis kMatchGrace{1500};
// A hang-up must end the program promptly and cheaply.
constexpr Millis kHangUpDeadline{5000};
constexpr std::chrono::microseconds kHangUpCpu{200000};

constexpr char kHitAnyKey[] = "Hit any key to return to system";

// The session cannot go on: the program has ended, stopped answering or
// never went quiet. `check` names what failed.
struct SessionOver : std::runtime_error {
  SessionOver(std::string failed, const std::string& what)
      : std::runtime_error(what), check(std::move(failed)) {}
  std::string check;
};

struct Options {
  std::uint64_t seed = 0;
  double seconds = 0;
  long bursts = 0;
  std::string probe;
  std::string jobShell;
};

// How often a check of what the user sees looked at libvterm's screen, and
// how often that screen had the rows it needs.
struct SightTally {
  long looked = 0;
  long applied = 0;
};

struct Stats {
  long bursts = 0;
  long sessions = 0;
  long answers = 0;
  long pastes = 0;
  long comparisons = 0;
  std::map<emulators::EmulatorKind, long> emulatorComparisons;
  std::map<std::string, SightTally> sights;
  std::uint64_t bytesSent = 0;
  std::uint64_t bytesDrawn = 0;
  std::uint64_t snapshots = 0;
  std::map<std::string, long> endings;
  std::map<std::string, long> burstsBySize;
  long resizes = 0;
  long stops = 0;
  Millis slowestAnswer{0};
};

std::string SizeName(int rows, int columns) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

class Soak {
 public:
  explicit Soak(const Options& options)
      : options_(options),
        streams_(options.seed),
        started_(Clock::now()),
        failures_(options.seed, std::cout) {}

  int Run();

 private:
  struct Session {
    SnapshotPipe snapshots;
    std::unique_ptr<e2e::PtySession> pty;
    pid_t program = -1;  // the calculator itself, the job shell's child
    // Everything the program drew, and where the window was resized in it,
    // for a replay of the session's screen.
    std::string drawn;
    std::string resizes;
    ~Session() {
      if (pty && !pty->Ended() && program > 0) ::kill(program, SIGKILL);
    }
  };
  struct NamedSight {
    std::string name;
    std::function<Sight(const emulators::Screenshot&)> check;
  };

  bool BudgetLeft() const {
    if (options_.bursts > 0 && stats_.bursts >= options_.bursts) return false;
    if (options_.seconds > 0) {
      const std::chrono::duration<double> ran = Clock::now() - started_;
      if (ran.count() >= options_.seconds) return false;
    }
    return true;
  }

  // A failure of `check`, seen on `screen` (or on none): the first of each
  // check printed in full with the seed, the size, the bytes sent and the
  // screen, the others counted.
  void Fail(const Session* s, const std::string& check, const std::string& what,
            const std::string& screen = "");
  void ReportHarness(const std::vector<LiveEmulators::HarnessError>& errors);

  void RunSession(Size size, const std::string& term);
  void RunBursts(Session& s);
  void Send(Session& s, std::string_view bytes);
  // The program's bytes since last time, to the live emulators and to the
  // vocabulary check.
  void TakeOutput(Session& s);
  void Settle(Session& s);
  // Everything that holds whenever the program waits for a key.
  void CheckAll(Session& s, const char* after);
  // The checks of what the user sees that hold now.
  std::vector<NamedSight> StandingSights() const;
  // The sights on libvterm, allowing a drawing still under way a moment to
  // finish.
  void CheckSightsOnLibvterm(Session& s, const std::vector<NamedSight>& sights, const char* after);
  // Each emulator among `which` that the TERM's behaviour is claimed for,
  // held to `model` when there is one, and to `sights`.
  enum class Which { AllButXterm, XtermOnly, All };
  void CheckEmulators(Session& s, const std::optional<ModelSnapshot>& model,
                      const std::vector<NamedSight>& sights, const char* after, Which which);
  void CheckStillAnswering(Session& s);
  // Waits for the program to draw after `snapshots` and go quiet.
  void AwaitDrawing(Session& s, std::uint64_t snapshots, const char* after);
  // The same after an answer, which may leave every cell as it was.
  void AwaitAnswerRead(Session& s, std::uint64_t snapshots);
  void Answer(Session& s);
  void PasteAtTheLimit(Session& s);
  void End(Session& s);
  void CheckTerminalPutBack(Session& s, const e2e::ExitStatus& status);
  std::string Context(const Session& s) const;
  // The window resized to a random size, or back to where it started.
  void ResizeWindow(Session& s);
  // The program's terminal and the live emulators take the size `to`.
  void ResizeTerminal(Session& s, LiveEmulators::Size to);
  // Stopped, another program writing meanwhile, and continued.
  void StopAndContinue(Session& s);
  LiveEmulators::Size Home() const { return {size_.rows, size_.columns}; }

  Options options_;
  KeyStreams streams_;
  Clock::time_point started_;
  Stats stats_;
  LiveEmulators live_;
  std::optional<Conversation> conversation_;
  // Whether the last step was an answer, so that its rows can be read.
  bool justAnswered_ = false;
  // What the program sent that the vocabulary check has not seen yet.
  std::string unchecked_;
  FailureLog failures_;
  // For the failure report.
  Size size_{};
  std::string term_;
  // Whether term_'s entry can set the cursor's shape, read once a session.
  bool termShapesTheCursor_ = false;
  long burstInSession_ = 0;
  std::vector<std::string> sent_;
  const Session* current_ = nullptr;
};

void Soak::Fail(const Session* s, const std::string& check, const std::string& what,
                const std::string& screen) {
  FailurePlace place;
  place.homeRows = place.rows = size_.rows;
  place.homeColumns = place.columns = size_.columns;
  place.term = term_;
  place.session = stats_.sessions;
  place.burst = burstInSession_;
  place.burstsBefore = stats_.bursts;
  place.sent = &sent_;
  if (s && s->pty) {
    place.rows = s->pty->Rows();
    place.columns = s->pty->Columns();
    place.drawn = &s->drawn;
    place.resizes = s->resizes;
    place.screen = Context(*s);
  }
  failures_.Record(check, what, screen, place);
}

void Soak::ReportHarness(const std::vector<LiveEmulators::HarnessError>& errors) {
  for (const LiveEmulators::HarnessError& error : errors) {
    const std::string name(emulators::EmulatorName(error.kind));
    const std::string check = "the harness's emulators answer";
    std::string what = error.what;
    if (!failures_.Failed(check)) {
      const std::string bytesName =
          "soak-failure-" + std::to_string(options_.seed) + "-" + name + "-harness.log";
      std::ofstream(bytesName, std::ios::binary) << live_.Fed(error.kind, Home());
      what += "\n  the bytes it was fed: " + bytesName + "; replay: replay_screens " +
              std::to_string(size_.rows) + " " + std::to_string(size_.columns) + " " + bytesName +
              " --emulator " + name;
      if (const std::string resizes = live_.ResizesOf(error.kind, Home()); !resizes.empty()) {
        what += " --resizes '" + resizes.substr(1) + "'";
      }
    }
    Fail(current_, check,
         what + "\n  " + name + " is left out until the next program of size " +
             SizeName(size_.rows, size_.columns),
         name);
  }
}

void Soak::Send(Session& s, std::string_view bytes) {
  sent_.emplace_back(bytes);
  stats_.bytesSent += bytes.size();
  s.pty->Write(bytes);
}

void Soak::Settle(Session& s) {
  if (!s.pty->WaitQuiet(kQuiet, kSettleDeadline)) {
    throw SessionOver("the terminal goes quiet", "the program never stopped writing");
  }
  s.snapshots.WaitQuiet(kSnapshotQuiet, kSettleDeadline);
}

std::string Soak::Context(const Session& s) const {
  std::string text = s.pty->Dump();
  if (auto m = s.snapshots.Latest()) text += DumpModel(*m);
  return text;
}

void Soak::TakeOutput(Session& s) {
  const std::string fresh = s.pty->TakeTranscript();
  ReportHarness(live_.Feed(Home(), fresh));
  unchecked_ += fresh;
  s.drawn += fresh;
}

void Soak::ResizeTerminal(Session& s, LiveEmulators::Size to) {
  // What came before is drawn at the old size.
  TakeOutput(s);
  s.resizes +=
      " to " + SizeName(to.first, to.second) + " at byte " + std::to_string(s.drawn.size()) + ";";
  s.pty->Resize(to.first, to.second);
  ReportHarness(live_.Resize(Home(), to));
  ++stats_.resizes;
}

void Soak::CheckAll(Session& s, const char* after) {
  if (auto status = s.pty->Ended()) {
    throw SessionOver("the program runs",
                      std::string("it ended after ") + after + ": " + status->Describe());
  }
  if (const std::string error = s.snapshots.Error(); !error.empty()) {
    throw SessionOver("the snapshot stream reads", error);
  }
  // (b) before anything else is sent.
  TakeOutput(s);
  const std::string output = std::move(unchecked_);
  unchecked_.clear();
  stats_.bytesDrawn += output.size();
  if (auto foreign = FindForeignOutput(output)) {
    const std::size_t from = foreign->offset > 40 ? foreign->offset - 40 : 0;
    Fail(&s, "the output keeps to the renderer's vocabulary",
         std::string("after ") + after + ", the program sent " + foreign->what + " at byte " +
             std::to_string(foreign->offset) +
             " of its output; around it: " + Escaped(std::string_view(output).substr(from, 80)));
  }
  // (a), allowing a drawing still under way a moment to finish.
  const auto until = Clock::now() + kMatchGrace;
  std::optional<std::string> difference;
  for (;;) {
    const std::optional<ModelSnapshot> model = s.snapshots.Latest();
    if (!model) {
      difference = "no snapshot has come";
    } else {
      difference = Difference(*s.pty, *model, termShapesTheCursor_);
    }
    if (!difference || Clock::now() >= until) break;
    std::this_thread::sleep_for(Millis(25));
  }
  ++stats_.comparisons;
  if (difference) {
    Fail(&s, "the terminal shows the model", std::string("after ") + after + ": " + *difference,
         "libvterm");
  }
  // (e)
  const std::vector<NamedSight> sights = StandingSights();
  CheckSightsOnLibvterm(s, sights, after);
  // What came while the screen was being matched goes to the emulators now
  // and through the vocabulary check next time.
  CheckEmulators(s, s.snapshots.Latest(), sights, after, Which::AllButXterm);
}

std::vector<Soak::NamedSight> Soak::StandingSights() const {
  const Conversation& c = *conversation_;
  std::vector<NamedSight> sights;
  if (justAnswered_) {
    sights.push_back({"the finished answer reads as typed",
                      [&c](const auto& shot) { return FinishedAnswerReadsAsTyped(shot, c); }});
  }
  sights.push_back(
      {"the question is in sight", [&c](const auto& shot) { return QuestionInSight(shot, c); }});
  sights.push_back(
      {"the last report is in sight", [&c](const auto& shot) { return ReportInSight(shot, c); }});
  sights.push_back({"the report's figures are the models'",
                    [&c](const auto& shot) { return ReportFiguresFromModels(shot, c); }});
  return sights;
}

void Soak::CheckSightsOnLibvterm(Session& s, const std::vector<NamedSight>& sights,
                                 const char* after) {
  const auto until = Clock::now() + kMatchGrace;
  std::vector<std::pair<const NamedSight*, Sight>> seen;
  for (;;) {
    seen.clear();
    bool wrong = false;
    const emulators::Screenshot shot = ShotOf(*s.pty);
    for (const NamedSight& sight : sights) {
      seen.emplace_back(&sight, sight.check(shot));
      wrong = wrong || seen.back().second;
    }
    if (!wrong || Clock::now() >= until) break;
    std::this_thread::sleep_for(Millis(25));
  }
  for (const auto& [sight, found] : seen) {
    SightTally& tally = stats_.sights[sight->name];
    ++tally.looked;
    if (found.applies) ++tally.applied;
    if (found) Fail(&s, sight->name, std::string("after ") + after + ", " + *found, "libvterm");
  }
}

void Soak::CheckEmulators(Session& s, const std::optional<ModelSnapshot>& model,
                          const std::vector<NamedSight>& sights, const char* after, Which which) {
  TakeOutput(s);
  for (emulators::EmulatorKind kind : live_.Watching()) {
    const bool xterm = kind == emulators::EmulatorKind::Xterm;
    if ((which == Which::AllButXterm && xterm) || (which == Which::XtermOnly && !xterm)) continue;
    std::vector<LiveEmulators::HarnessError> errors;
    const std::optional<emulators::Screenshot> shown = live_.Capture(kind, Home(), errors);
    ReportHarness(errors);
    if (!shown) continue;
    const std::string name(emulators::EmulatorName(kind));
    for (const NamedSight& sight : sights) {
      if (const Sight found = sight.check(*shown)) {
        Fail(&s, sight.name, std::string("after ") + after + ", " + *found, name);
      }
    }
    if (!model) continue;
    // A disagreement is a failure the soak goes on after.
    ++stats_.emulatorComparisons[kind];
    // Both in the terms that terminal can show, such as the Linux console's
    // colours for the defaults and reverse video.
    const std::string diff =
        emulators::Diff(emulators::AsShownBy(kind, emulators::ScreenshotOfModel(*model)),
                        emulators::AsShownBy(kind, *shown), "model", name);
    if (diff.empty()) continue;
    const std::string check = "the terminal shows the model";
    std::ostringstream report;
    report << "after " << after << "\n"
           << diff << name << " shows:\n"
           << ScreenPicture(*shown) << DumpModel(*model);
    if (!failures_.Failed(check)) {
      // What that terminal was fed, from its start: replay_screens shows it.
      const std::string bytesName =
          "soak-failure-" + std::to_string(options_.seed) + "-" + name + ".log";
      std::ofstream(bytesName, std::ios::binary) << live_.Fed(kind, Home());
      report << "  the bytes it was fed: " << bytesName << "; replay: replay_screens " << size_.rows
             << " " << size_.columns << " " << bytesName;
      if (const std::string resizes = live_.ResizesOf(kind, Home()); !resizes.empty()) {
        report << " --resizes '" << resizes.substr(1) << "'";
      }
      report << "\n";
    }
    Fail(&s, check, report.str(), name);
  }
}

void Soak::ResizeWindow(Session& s) {
  LiveEmulators::Size to = Home();
  if (streams_.Chance(70)) {
    // Now and then a window of one, two or three rows, where a text area of
    // no row or one is drawn. The Linux console's users have the sizes of
    // its text modes, with an even number of columns.
    const bool console = term_ == "linux";
    const int mostRows = console ? emulators::kLinuxConsoleRows : 60;
    const int mostColumns = console ? emulators::kLinuxConsoleColumns : 200;
    const int columnStep = console ? 2 : 1;
    const int rows = streams_.Chance(10) ? 1 + static_cast<int>(streams_.Below(3))
                                         : 2 + static_cast<int>(streams_.Below(mostRows - 1));
    to = {rows,
          10 + columnStep * static_cast<int>(streams_.Below((mostColumns - 10) / columnStep + 1))};
  }
  // The same size again is no resize: the program is not told.
  if (to.first == s.pty->Rows() && to.second == s.pty->Columns()) return;
  const std::uint64_t snapshots = s.snapshots.Count();
  ResizeTerminal(s, to);
  AwaitDrawing(s, snapshots, "a resize");
  CheckAll(s, "a resize");
}

void Soak::StopAndContinue(Session& s) {
  TakeOutput(s);
  s.pty->SendSignal(SIGTSTP);
  ++stats_.stops;
  if (!s.pty->WaitFor([&] { return ProcessState(s.program) == 'T'; }, kSettleDeadline)) {
    throw SessionOver("the program stops", "it did not stop on SIGTSTP");
  }
  if (!s.pty->WaitQuiet(kQuiet, kSettleDeadline)) {
    throw SessionOver("the terminal goes quiet", "the stopped program's terminal never did");
  }
  // While stopped the shell has the terminal: nothing of the label row
  // stays on it.
  const std::vector<NamedSight> stopped = {
      {"the label row is gone while stopped",
       [](const auto& shot) { return LabelRowGone(shot, false); }}};
  CheckSightsOnLibvterm(s, stopped, "a stop");
  CheckEmulators(s, std::nullopt, stopped, "a stop", Which::AllButXterm);
  s.pty->WriteFromAnotherProgram("\r\n[1]+  Stopped                 morvel\r\n$ fg\r\nmorvel\r\n");
  const std::uint64_t snapshots = s.snapshots.Count();
  s.pty->SendSignal(SIGCONT);
  AwaitDrawing(s, snapshots, "a stop and continue");
  CheckAll(s, "a stop and continue");
}

void Soak::AwaitDrawing(Session& s, std::uint64_t snapshots, const char* after) {
  // The program draws, and a snapshot follows; only then can quiet mean
  // that it is done.
  if (!s.pty->WaitFor([&] { return s.snapshots.Count() > snapshots; }, kSettleDeadline)) {
    throw SessionOver("the program answers", std::string("nothing was drawn after ") + after);
  }
  Settle(s);
}

void Soak::AwaitAnswerRead(Session& s, std::uint64_t snapshots) {
  if (s.pty->WaitFor([&] { return s.snapshots.Count() > snapshots; }, kUnchangedScreenWait)) {
    Settle(s);
    return;
  }
  // Then nothing is drawn, as in a window of one row where "Redo from start"
  // scrolls away and the same "? " is asked again. A key that only beeps,
  // read after the answer, shows that the answer was read.
  const int bells = s.pty->Bells();
  Send(s, "\x1b[A");
  if (!s.pty->WaitFor([&] { return s.snapshots.Count() > snapshots && s.pty->Bells() > bells; },
                      kSettleDeadline)) {
    throw SessionOver("the program answers", "nothing was drawn after an answer, nor after Up");
  }
  Settle(s);
}

// (c): Up only beeps, on every answer line; its update is one more snapshot.
void Soak::CheckStillAnswering(Session& s) {
  const std::uint64_t snapshots = s.snapshots.Count();
  const int bells = s.pty->Bells();
  Send(s, "\x1b[A");
  if (!s.pty->WaitFor([&] { return s.snapshots.Count() > snapshots && s.pty->Bells() > bells; },
                      kSettleDeadline)) {
    throw SessionOver("the program answers", "no answer to a key: no new screen update or no beep");
  }
  Settle(s);
  CheckAll(s, "a key that beeps");
}

void Soak::Answer(Session& s) {
  const AnswerKeys keys = streams_.Answer(conversation_->question());
  KeyStreams::TypedKeys ahead;
  if (streams_.Chance(30)) ahead = streams_.TypedAhead();
  const std::uint64_t snapshots = s.snapshots.Count();
  const auto start = Clock::now();
  for (std::size_t i = 0; i < keys.writes.size(); ++i) {
    const bool last = i + 1 == keys.writes.size();
    Send(s, last ? keys.writes[i] + ahead.bytes : keys.writes[i]);
    if (keys.pausesMs[i] > 0) std::this_thread::sleep_for(Millis(keys.pausesMs[i]));
  }
  conversation_->Answered(*keys.answer, s.pty->Columns(), ahead.characters);
  AwaitAnswerRead(s, snapshots);
  stats_.slowestAnswer =
      std::max(stats_.slowestAnswer, std::chrono::duration_cast<Millis>(Clock::now() - start));
  justAnswered_ = true;
  CheckAll(s, "an answer");
  justAnswered_ = false;
  ++stats_.answers;
}

void Soak::PasteAtTheLimit(Session& s) {
  const std::string paste = streams_.Paste();
  const int bells = s.pty->Bells();
  const std::uint64_t snapshots = s.snapshots.Count();
  Send(s, "\x15" + paste);
  conversation_->LineHoldsAtMost(kLongestLine);
  AwaitDrawing(s, snapshots, "a paste");
  CheckAll(s, "a paste");
  const Conversation& c = *conversation_;
  CheckSightsOnLibvterm(s,
                        {{"a paste keeps its first characters",
                          [&](const auto& shot) {
                            return PasteKeptAsPrefix(shot, c, paste, s.pty->Bells() - bells);
                          }}},
                        "a paste");
  ++stats_.pastes;
}

void Soak::CheckTerminalPutBack(Session& s, const e2e::ExitStatus& status) {
  const termios now = s.pty->TermiosNow();
  if (!e2e::SameTermios(s.pty->TermiosAtStart(), now)) {
    Fail(&s, "the terminal is put back",
         "termios not put back after " + status.Describe() + ": " +
             e2e::DescribeTermiosDifference(s.pty->TermiosAtStart(), now));
  }
  if (!s.pty->CursorVisible()) {
    Fail(&s, "the terminal is put back", "cursor left hidden after " + status.Describe());
  }
  if (!s.pty->CursorBlinking() || s.pty->Shape() != e2e::CursorShape::Block) {
    Fail(&s, "the terminal is put back", "cursor shape not put back after " + status.Describe());
  }
}

void Soak::End(Session& s) {
  // The ways a session ends, in turn; "n" and a fault need their question.
  enum Kind { Break, No, Fault, Terminate, HangUp };
  Kind kind = static_cast<Kind>(streams_.Below(5));
  const Question question = conversation_->question();
  if (kind == No && question != Question::Again) kind = Break;
  if (kind == Fault && question != Question::Rate) kind = Break;
  static constexpr std::array<const char*, 5> kNames = {"break", "n", "fault", "SIGTERM",
                                                        "hang-up"};
  const char* name = kNames[kind];
  burstInSession_ = -1;
  const std::string ending = std::string("the program ends by ") + name;

  std::optional<e2e::ExitStatus> status;
  // Texts may run over a row end on a narrow screen, wrapped in a word or
  // moved whole to the next row by the fit check.
  // A piece the fit check moved keeps its own leading blank (" in "), or
  // follows a word that had none after it ("line ").
  auto shows = [&](std::string_view text) {
    std::string wrapped;
    std::string moved;
    std::string movedWithBlank;
    for (int r = 0; r < s.pty->Rows(); ++r) {
      wrapped += s.pty->RawRow(r);
      moved += s.pty->Row(r);
      movedWithBlank += s.pty->Row(r) + " ";
    }
    return wrapped.find(text) != std::string::npos || moved.find(text) != std::string::npos ||
           movedWithBlank.find(text) != std::string::npos;
  };
  auto hitAnyKey = [&](const char* report) {
    // A window of a row or two may have no room for the whole text: the
    // keys then go once the program is quiet.
    const std::size_t room = static_cast<std::size_t>(TextRows(s.pty->Rows())) *
                             static_cast<std::size_t>(s.pty->Columns());
    if (room < std::string_view(kHitAnyKey).size() + 2) {
      Settle(s);
    } else if (!s.pty->WaitFor([&] { return shows(kHitAnyKey); }, kEndDeadline)) {
      throw SessionOver(ending, std::string("no \"Hit any key\" after ") + name);
    }
    // On the smallest screen the report may have scrolled away already.
    if (s.pty->Rows() >= 10 && !shows(report)) {
      Fail(&s, ending, std::string("no \"") + report + "\" after " + name);
    }
    for (int attempt = 0; attempt < 40 && !status; ++attempt) {
      Send(s, "k");
      status = s.pty->WaitExit(Millis(250));
    }
  };
  switch (kind) {
    case Break:
      Send(s, "\x03");
      hitAnyKey("*Break*");
      break;
    case No:
      Send(s, "\x15n\r");
      status = s.pty->WaitExit(kEndDeadline);
      break;
    case Fault:
      Send(s,
           "\x15"
           "1E39\r");
      hitAnyKey("Overflow in line");
      break;
    case Terminate:
      s.pty->SendSignal(SIGTERM);
      status = s.pty->WaitExit(kEndDeadline);
      break;
    case HangUp: {
      // The job shell's status counts the program's time with its own.
      const auto before = ProcessCpuTime(s.program);
      s.pty->HangUp();
      status = s.pty->WaitExit(kHangUpDeadline);
      if (status && before && status->CpuTime() - *before > kHangUpCpu) {
        Fail(&s, "a hang-up costs little",
             "the hang-up cost " + std::to_string((status->CpuTime() - *before).count()) +
                 " us of CPU");
      }
      break;
    }
  }
  if (!status) throw SessionOver(ending, std::string("it did not end after ") + name);
  const bool expected = [&] {
    switch (kind) {
      case Break:
      case No:
        return status->ExitedWith(0);
      case Fault:
        return status->ExitedWith(255);
      case Terminate:
        return status->KilledBy(SIGTERM) || status->ExitedWith(128 + SIGTERM);
      case HangUp:
        return status->KilledBy(SIGHUP) || status->ExitedWith(128 + SIGHUP);
    }
    return false;
  }();
  if (!expected) Fail(&s, ending, std::string("ended by ") + name + " with " + status->Describe());
  ++stats_.endings[name];
  if (kind == HangUp) return;  // the terminal has gone
  CheckTerminalPutBack(s, *status);
  // The shell writes next: where the program ended with a line end, from
  // the cursor on; in any case never onto the label row's remains.
  const bool lineEnded = kind != Terminate;
  const std::vector<NamedSight> ended = {
      {"the label row is gone after the end",
       [lineEnded](const auto& shot) { return LabelRowGone(shot, lineEnded); }}};
  CheckSightsOnLibvterm(s, ended, name);
  CheckEmulators(s, std::nullopt, ended, name, Which::All);
}

void Soak::RunBursts(Session& s) {
  const long bursts = 15 + static_cast<long>(streams_.Below(30));
  for (burstInSession_ = 1; burstInSession_ <= bursts && BudgetLeft(); ++burstInSession_) {
    const Burst burst = streams_.NextBurst();
    // Now and then the window is dragged while the keys come.
    const std::size_t dragAt =
        streams_.Chance(8) ? streams_.Below(burst.writes.size()) : burst.writes.size();
    for (std::size_t i = 0; i < burst.writes.size(); ++i) {
      Send(s, burst.writes[i]);
      if (i == dragAt) {
        const int rows = s.pty->Rows() + (streams_.Chance(50) ? 1 : -1);
        ResizeTerminal(s, {std::max(rows, 2), s.pty->Columns()});
      }
      if (burst.pausesMs[i] > 0) std::this_thread::sleep_for(Millis(burst.pausesMs[i]));
    }
    conversation_->LineEditedBlindly();
    Settle(s);
    CheckAll(s, "a burst");
    CheckStillAnswering(s);
    if (streams_.Chance(15)) ResizeWindow(s);
    if (streams_.Chance(6)) StopAndContinue(s);
    if (streams_.Chance(5)) PasteAtTheLimit(s);
    if (streams_.Chance(35)) Answer(s);
    ++stats_.bursts;
    ++stats_.burstsBySize[SizeName(size_.rows, size_.columns)];
  }
  // xterm, whose capture costs most, once a session, before its end.
  CheckEmulators(s, s.snapshots.Latest(), StandingSights(), "the last burst", Which::XtermOnly);
}

void Soak::RunSession(Size size, const std::string& term) {
  size_ = size;
  term_ = term;
  termShapesTheCursor_ =
      !console::TerminalCapabilities::From(terminfo::Entry::Load(term)).cursorStyle.empty();
  burstInSession_ = 0;
  sent_.clear();
  unchecked_.clear();
  ++stats_.sessions;
  try {
    live_.NewProgram(Home(), emulators::EmulatorsHonouring(term));
  } catch (const emulators::EmulatorError& error) {
    Fail(nullptr, "the harness knows the TERM", error.what());
    return;
  }
  Session s;
  current_ = &s;
  e2e::SessionOptions options;
  options.program = options_.jobShell;
  options.arguments = {options_.probe, "--snapshots"};
  options.rows = size.rows;
  options.columns = size.columns;
  options.environment = {{"TERM", term}};
  options.passedDescriptors = {{3, s.snapshots.WriteEnd()}};
  s.pty = std::make_unique<e2e::PtySession>(std::move(options));
  s.snapshots.Start();
  s.pty->KeepTranscript(true);
  conversation_.emplace(size.columns);
  justAnswered_ = false;

  try {
    if (!s.pty->WaitFor([&] { return OnlyChild(s.pty->Pid()).has_value(); }, kAnswerDeadline)) {
      throw SessionOver("the program runs", "the job shell started no program");
    }
    s.program = *OnlyChild(s.pty->Pid());
    AwaitDrawing(s, 0, "the start");
    CheckAll(s, "the start");
    RunBursts(s);
    End(s);
    stats_.snapshots += s.snapshots.Count();
    // The terminals see the program's end as well, and the next program
    // starts on what it left, in a window of this size.
    TakeOutput(s);
    ReportHarness(live_.Resize(Home(), Home()));
    TakeOutput(s);
  } catch (const SessionOver& over) {
    Fail(&s, over.check, over.what());
    // Whatever state the program left them in, the next one does not start
    // on it.
    live_.LeaveOutAll(Home());
  }
  unchecked_.clear();
  current_ = nullptr;
}

int Soak::Run() {
  std::cout << "soak: seed " << options_.seed << std::endl;
  for (std::size_t i = 0; BudgetLeft(); ++i) {
    RunSession(kSizes[i / kTerms.size() % kSizes.size()], kTerms[i % kTerms.size()]);
  }
  const std::chrono::duration<double> ran = Clock::now() - started_;
  std::cout << "soak: " << stats_.bursts << " bursts, " << stats_.answers << " answers, "
            << stats_.pastes << " pastes, " << stats_.sessions << " sessions in "
            << static_cast<long>(ran.count()) << " s; " << stats_.bytesSent << " bytes typed, "
            << stats_.bytesDrawn << " bytes drawn, " << stats_.snapshots << " model snapshots; "
            << "slowest answer " << stats_.slowestAnswer.count() << " ms\n  bursts by size:";
  for (const auto& [size, count] : stats_.burstsBySize) std::cout << " " << size << " " << count;
  std::cout << "\n  resizes " << stats_.resizes << ", stops " << stats_.stops;
  std::cout << "\n  endings:";
  for (const auto& [name, count] : stats_.endings) std::cout << " " << name << " " << count;
  std::cout << "\n  screens compared with the model: libvterm " << stats_.comparisons;
  for (const auto& [kind, count] : stats_.emulatorComparisons) {
    std::cout << ", " << emulators::EmulatorName(kind) << " " << count;
  }
  std::cout << "\n  what the user sees, on libvterm's screens (looked at, with the rows for it):";
  for (const auto& [name, tally] : stats_.sights) {
    std::cout << "\n    " << name << " " << tally.looked << ", " << tally.applied;
  }
  const long failed = failures_.Total();
  failures_.Summary(std::cout);
  std::cout << "\nsoak: " << (failed == 0 ? "passed" : "FAILED") << ", " << failed << " failures"
            << std::endl;
  return failed == 0 ? 0 : 1;
}

[[noreturn]] void Usage() {
  std::cerr << "usage: morvel_soak [--seed N] [--seconds S] [--bursts N] [--probe PATH]"
               " [--job-shell PATH]\n";
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
#ifdef MORVEL_PROBE_PATH
  options.probe = MORVEL_PROBE_PATH;
#endif
#ifdef MORVEL_JOB_SHELL_PATH
  options.jobShell = MORVEL_JOB_SHELL_PATH;
#endif
  bool seeded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Usage();
    const std::string value = argv[++i];
    try {
      if (arg == "--seed") {
        options.seed = std::stoull(value);
        seeded = true;
      } else if (arg == "--seconds") {
        options.seconds = std::stod(value);
      } else if (arg == "--bursts") {
        options.bursts = std::stol(value);
      } else if (arg == "--probe") {
        options.probe = value;
      } else if (arg == "--job-shell") {
        options.jobShell = value;
      } else {
        Usage();
      }
    } catch (const std::logic_error&) {
      Usage();
    }
  }
  if (!seeded) options.seed = std::random_device{}() & 0xFFFFFFFFu;
  if (options.seconds <= 0 && options.bursts <= 0) options.bursts = 100;
  if (options.probe.empty() || options.jobShell.empty()) Usage();
  return options;
}

}  // namespace
}  // namespace morvel::soak

int main(int argc, char** argv) {
  const morvel::soak::Options options = morvel::soak::ParseOptions(argc, argv);
  // Every live terminal watches the program: one that cannot run here ends
  // the soak before it starts, as a skip (77, what CTest is told) unless
  // every test must run (availability.h), else as a failure.
  const std::vector<morvel::emulators::EmulatorKind> watching(
      morvel::emulators::kAllEmulators.begin(), morvel::emulators::kAllEmulators.end());
  if (const std::string missing = morvel::emulators::MissingFrom(watching); !missing.empty()) {
    const bool skip = morvel::emulators::MissingTerminalsSkip();
    std::cerr << "soak " << (skip ? "skipped" : "cannot run") << ": " << missing << "\n";
    return skip ? 77 : 1;
  }
  morvel::soak::Soak soak(options);
  return soak.Run();
}
