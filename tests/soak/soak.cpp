// morvel_soak: runs the calculator's probe build in a pseudo-terminal at
// sizes from 20x5 to 200x60, under a TERM that claims background colour
// erase and one that does not, and types seeded random key streams at it for
// as long as asked. After every burst, once the terminal is quiet, it checks
//   (a) the terminal, as libvterm draws it, equals the program's latest
//       screen model: every cell, its colours, the cursor and its shape;
//       and so do a live tmux, VTE, kitty and GNU screen fed the same bytes
//       (screen only under the TERM without background colour erase, which
//       it lacks, VTE and kitty only under xterm-256color, their users'
//       TERM), and a live xterm at the end of each session;
//   (b) the bytes the program sent hold no control byte or sequence outside
//       the renderer's vocabulary, so nothing typed reached the terminal raw;
//   (c) the program still answers: a key that only beeps is drawn;
//   (d) it has not ended.
// Sessions end in turn by the break key, "n", a fault, SIGTERM or a hang-up,
// each checked for its exit status and for the terminal put back.
//
//   morvel_soak [--seed N] [--seconds S] [--bursts N] [--probe PATH]
//
// A failure prints the seed, the size, the session and burst numbers and the
// bytes sent; the same --seed replays the same streams. Where tmux, screen or
// xterm part from the model the soak goes on, counts it, and reports the
// first such screen of each at the end.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/screen/capabilities.h"
#include "console/screen/glyphs.h"
#include "emulator_session.h"
#include "key_streams.h"
#include "live_emulators.h"
#include "model_snapshot.h"
#include "output_vocabulary.h"
#include "process_cpu.h"
#include "pty_session.h"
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
// it comes first, for short soaks), and one whose does, which the program may
// then rely on and GNU screen cannot show.
const std::array<std::string, 2> kTerms = {"screen-256color", "xterm-256color"};

// The terminal is taken as settled once nothing has come for this long:
// longer than the program's Esc timeout, so that no sequence is still held.
constexpr Millis kQuiet{150};
constexpr Millis kSnapshotQuiet{60};
// Deadlines: generous, since the soak may share the machine with a build or
// run under the sanitizers. A deadline missed is a failure, never a wait.
constexpr Millis kSettleDeadline{20000};
constexpr Millis kAnswerDeadline{5000};
constexpr Millis kEndDeadline{10000};
// How long a screen may take to match its model once quiet.
constexpr Millis kMatchGrace{1500};
// A hang-up must end the program promptly and cheaply.
constexpr Millis kHangUpDeadline{5000};
constexpr std::chrono::microseconds kHangUpCpu{200000};

constexpr char kHitAnyKey[] = "Hit any key to return to system";

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  std::uint64_t seed = 0;
  double seconds = 0;
  long bursts = 0;
  std::string probe;
};

// ---------------------------------------------------------------------------
// The snapshot stream from descriptor 3 of the probe, read as it comes.

class SnapshotPipe {
 public:
  SnapshotPipe() {
    if (pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  }
  ~SnapshotPipe() {
    CloseWriteEnd();
    if (reader_.joinable()) reader_.join();
    close(ends_[0]);
  }
  SnapshotPipe(const SnapshotPipe&) = delete;
  SnapshotPipe& operator=(const SnapshotPipe&) = delete;

  int WriteEnd() const { return ends_[1]; }
  // Once the program holds its own copy of the write end: reading ends when
  // the program has gone.
  void Start() {
    CloseWriteEnd();
    reader_ = std::thread([this] { Read(); });
  }

  std::optional<ModelSnapshot> Latest() const {
    std::lock_guard lock(mutex_);
    return stream_.Latest();
  }
  std::uint64_t Count() const {
    std::lock_guard lock(mutex_);
    return stream_.Count();
  }
  std::string Error() const {
    std::lock_guard lock(mutex_);
    return stream_.Error();
  }
  // Until no snapshot has come for `quiet`.
  void WaitQuiet(Millis quiet, Millis deadline) {
    const auto until = Clock::now() + deadline;
    std::unique_lock lock(mutex_);
    while (Clock::now() - last_ < quiet && Clock::now() < until) arrived_.wait_for(lock, Millis(5));
  }

 private:
  void CloseWriteEnd() {
    if (ends_[1] >= 0) close(ends_[1]);
    ends_[1] = -1;
  }
  void Read() {
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(ends_[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      std::lock_guard lock(mutex_);
      stream_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      last_ = Clock::now();
      arrived_.notify_all();
    }
  }

  int ends_[2] = {-1, -1};
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  SnapshotStream stream_;
  Clock::time_point last_ = Clock::now();
  std::thread reader_;
};

// ---------------------------------------------------------------------------

std::string ModelRow(const ModelSnapshot& m, int row) {
  std::string text;
  for (int c = 0; c < m.columns; ++c) text += console::GlyphBytes(m.At(row, c));
  return text;
}

std::string DumpModel(const ModelSnapshot& m) {
  std::ostringstream out;
  out << "model " << m.columns << "x" << m.rows << " (snapshot " << m.sequence << "):\n";
  for (int r = 0; r < m.rows; ++r) {
    std::string row = ModelRow(m, r);
    row.erase(row.find_last_not_of(' ') + 1);
    if (!row.empty()) out << (r < 10 ? " " : "") << r << "|" << row << "|\n";
  }
  out << "cursor row " << m.cursorRow << " col " << m.cursorColumn
      << (m.insertShape ? ", insert shape" : "") << (m.labelRow ? ", label row" : "") << "\n";
  return out.str();
}

// Where the terminal differs from the model, if it does.
// `shapes`: the TERM's entry has a cursor-style control, so the cursor's
// shape follows the mode; otherwise the terminal keeps its own.
std::optional<std::string> Difference(const e2e::PtySession& pty, const ModelSnapshot& m,
                                      bool shapes) {
  if (m.rows != pty.Rows() || m.columns != pty.Columns()) {
    return "the model is " + std::to_string(m.columns) + "x" + std::to_string(m.rows);
  }
  const std::vector<e2e::CellLook> cells = pty.Cells();
  for (int r = 0; r < m.rows; ++r) {
    for (int c = 0; c < m.columns; ++c) {
      const e2e::CellLook& have = cells[static_cast<std::size_t>(r * m.columns + c)];
      if (have.ch != console::GlyphCodePoint(m.At(r, c))) {
        return "cell " + std::to_string(r) + "," + std::to_string(c) + " differs\nshows [" +
               pty.RawRow(r) + "]\nmodel [" + ModelRow(m, r) + "]";
      }
      const bool label = m.LabelStyleAt(r, c);
      const bool right =
          label ? have.background == 7 : have.foreground == 7 && have.background == 0;
      if (!right) {
        return "cell " + std::to_string(r) + "," + std::to_string(c) + " has colours " +
               std::to_string(have.foreground) + " on " + std::to_string(have.background) +
               (label ? " in the label row" : " in the text");
      }
    }
  }
  const e2e::CursorPos cursor = pty.Cursor();
  if (cursor.row != m.cursorRow || cursor.col != m.ShownCursorColumn()) {
    return "cursor at " + std::to_string(cursor.row) + "," + std::to_string(cursor.col) +
           ", model " + std::to_string(m.cursorRow) + "," + std::to_string(m.cursorColumn);
  }
  if (!pty.CursorVisible()) return "cursor hidden";
  // With the control the overwrite cursor is a steady underline, the insert
  // cursor a steady block; without, the terminal's own blinking block stays.
  const e2e::CursorShape shape =
      !shapes || m.insertShape ? e2e::CursorShape::Block : e2e::CursorShape::Underline;
  if (pty.Shape() != shape || pty.CursorBlinking() == shapes) {
    return std::string("cursor is a ") + (pty.CursorBlinking() ? "blinking " : "steady ") +
           std::string(e2e::ShapeName(pty.Shape())) + ", the model is in " +
           (m.insertShape ? "insert" : "overwrite") + " mode";
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------

// How a real terminal has done against the model.
struct EmulatorTally {
  long comparisons = 0;
  long disagreements = 0;
  std::string first;  // the first disagreement, in full
};

struct Stats {
  long bursts = 0;
  long sessions = 0;
  long answers = 0;
  long comparisons = 0;
  std::map<emulators::EmulatorKind, EmulatorTally> emulators;
  std::uint64_t bytesSent = 0;
  std::uint64_t bytesDrawn = 0;
  std::uint64_t snapshots = 0;
  std::map<std::string, long> endings;
  std::map<std::string, long> burstsBySize;
  long resizes = 0;
  long stops = 0;
  Millis slowestAnswer{0};
};

class Soak {
 public:
  explicit Soak(const Options& options)
      : options_(options), streams_(options.seed), started_(Clock::now()) {}

  int Run();

 private:
  struct Session {
    SnapshotPipe snapshots;
    std::unique_ptr<e2e::PtySession> pty;
  };

  bool BudgetLeft() const {
    if (options_.bursts > 0 && stats_.bursts >= options_.bursts) return false;
    if (options_.seconds > 0) {
      const std::chrono::duration<double> ran = Clock::now() - started_;
      if (ran.count() >= options_.seconds) return false;
    }
    return true;
  }

  void RunSession(Size size, const std::string& term);
  void Send(Session& s, std::string_view bytes);
  // The program's bytes since last time, to the live emulators and to the
  // vocabulary check.
  void TakeOutput(Session& s);
  void CompareEmulators(const ModelSnapshot& model, bool withXterm, const char* after);
  void Settle(Session& s);
  void CheckAll(Session& s, const char* after);
  void CheckStillAnswering(Session& s);
  Question AwaitQuestion(Session& s, std::optional<Question> previous);
  void End(Session& s, Question question);
  void CheckTerminalPutBack(Session& s, const e2e::ExitStatus& status);
  std::string Context(Session& s) const;
  // The window resized to a random size, or back to where it started.
  void ResizeWindow(Session& s);
  // Stopped and continued, with another program writing meanwhile.
  void StopAndContinue(Session& s);
  // Waits for the repaint that follows a resize or a return from a stop.
  void AwaitRepaint(Session& s, std::uint64_t snapshots, const char* after);
  LiveEmulators::Size Home() const { return {size_.rows, size_.columns}; }

  Options options_;
  KeyStreams streams_;
  Clock::time_point started_;
  Stats stats_;
  LiveEmulators live_;
  // What the program sent that the vocabulary check has not seen yet.
  std::string unchecked_;
  // The emulators whose behaviour the session's TERM claims.
  std::vector<emulators::EmulatorKind> honouring_;
  // For the failure report.
  Size size_{};
  std::string term_;
  long burstInSession_ = 0;
  std::vector<std::string> sent_;
};

void Soak::Send(Session& s, std::string_view bytes) {
  sent_.emplace_back(bytes);
  stats_.bytesSent += bytes.size();
  s.pty->Write(bytes);
}

void Soak::Settle(Session& s) {
  if (!s.pty->WaitQuiet(kQuiet, kSettleDeadline)) throw Failure("the terminal never went quiet");
  s.snapshots.WaitQuiet(kSnapshotQuiet, kSettleDeadline);
}

std::string Soak::Context(Session& s) const {
  std::string text = s.pty->Dump();
  if (auto m = s.snapshots.Latest()) text += DumpModel(*m);
  return text;
}

void Soak::CheckAll(Session& s, const char* after) {
  if (auto status = s.pty->Ended()) {
    throw Failure(std::string("the program ended after ") + after + ": " + status->Describe());
  }
  if (const std::string error = s.snapshots.Error(); !error.empty()) {
    throw Failure("the snapshot stream broke: " + error);
  }
  // (b) before anything else is sent.
  TakeOutput(s);
  const std::string output = std::move(unchecked_);
  unchecked_.clear();
  stats_.bytesDrawn += output.size();
  if (auto foreign = FindForeignOutput(output)) {
    const std::size_t from = foreign->offset > 40 ? foreign->offset - 40 : 0;
    throw Failure(std::string("after ") + after + ", the program sent " + foreign->what +
                  " at byte " + std::to_string(foreign->offset) + " of its output; around it: " +
                  Escaped(std::string_view(output).substr(from, 80)));
  }
  // (a), allowing a drawing still under way a moment to finish.
  const auto until = Clock::now() + kMatchGrace;
  std::optional<std::string> difference;
  for (;;) {
    const std::optional<ModelSnapshot> model = s.snapshots.Latest();
    if (!model) {
      difference = "no snapshot has come";
    } else {
      difference = Difference(*s.pty, *model,
                              !console::TerminalCapabilities::Load(term_).cursorStyle.empty());
    }
    if (!difference || Clock::now() >= until) break;
    std::this_thread::sleep_for(Millis(25));
  }
  ++stats_.comparisons;
  if (difference) throw Failure(std::string("after ") + after + ": " + *difference);
  // What came while the screen was being matched goes to the emulators now
  // and through the vocabulary check next time.
  TakeOutput(s);
  CompareEmulators(*s.snapshots.Latest(), false, after);
}

void Soak::TakeOutput(Session& s) {
  const std::string fresh = s.pty->TakeTranscript();
  try {
    live_.Feed(Home(), fresh);
  } catch (const emulators::EmulatorError& error) {
    throw Failure(std::string("an emulator failed: ") + error.what());
  }
  unchecked_ += fresh;
}

// A disagreement is counted and the soak goes on: libvterm's check above
// still ends it at its first fault.
void Soak::CompareEmulators(const ModelSnapshot& model, bool withXterm, const char* after) {
  for (emulators::EmulatorKind kind : honouring_) {
    if (kind == emulators::EmulatorKind::Libvterm) continue;
    if ((kind == emulators::EmulatorKind::Xterm) != withXterm) continue;
    EmulatorTally& tally = stats_.emulators[kind];
    ++tally.comparisons;
    std::optional<std::string> difference;
    try {
      difference = live_.Difference(kind, Home(), model);
    } catch (const std::exception& error) {
      throw Failure(std::string(emulators::EmulatorName(kind)) + " failed: " + error.what());
    }
    if (!difference) continue;
    if (tally.disagreements++ == 0) {
      // What that terminal was fed, from its start: replay_screens shows it.
      const std::string bytesName = "soak-failure-" + std::to_string(options_.seed) + "-" +
                                    std::string(emulators::EmulatorName(kind)) + ".log";
      std::ofstream(bytesName, std::ios::binary) << live_.Fed(Home());
      std::ostringstream report;
      report << emulators::EmulatorName(kind) << " parts from the model after " << after
             << ": seed " << options_.seed << ", size " << size_.columns << "x" << size_.rows
             << ", TERM=" << term_ << ", session " << stats_.sessions << ", burst "
             << burstInSession_ << " of the session\n"
             << *difference << DumpModel(model) << "  the bytes it was fed: " << bytesName
             << "; replay: replay_screens " << size_.rows << " " << size_.columns << " "
             << bytesName;
      if (const std::string resizes = live_.ResizesOf(Home()); !resizes.empty()) {
        report << " (resized" << resizes << " which a replay at one size does not do)";
      }
      report << "\n";
      tally.first = report.str();
    }
  }
}

void Soak::ResizeWindow(Session& s) {
  // What came before is drawn at the old size.
  TakeOutput(s);
  LiveEmulators::Size to = Home();
  if (streams_.Chance(70)) {
    to = {2 + static_cast<int>(streams_.Below(59)), 10 + static_cast<int>(streams_.Below(191))};
  }
  const std::uint64_t snapshots = s.snapshots.Count();
  s.pty->Resize(to.first, to.second);
  live_.Resize(Home(), to);
  ++stats_.resizes;
  AwaitRepaint(s, snapshots, "a resize");
  CheckAll(s, "a resize");
}

void Soak::StopAndContinue(Session& s) {
  // The probe runs as its own session's leader, an orphaned process group
  // the kernel does not stop: the program puts the terminal back, takes it
  // again at once, and draws everything, as after a real stop.
  TakeOutput(s);
  s.pty->WriteFromAnotherProgram("\r\n[1]+  Stopped                 morvel\r\n$ fg\r\nmorvel\r\n");
  const std::uint64_t snapshots = s.snapshots.Count();
  s.pty->SendSignal(SIGTSTP);
  s.pty->SendSignal(SIGCONT);
  ++stats_.stops;
  AwaitRepaint(s, snapshots, "a stop and continue");
  CheckAll(s, "a stop and continue");
}

void Soak::AwaitRepaint(Session& s, std::uint64_t snapshots, const char* after) {
  // The program draws everything again, and a snapshot follows; only then
  // can quiet mean that it is done.
  if (!s.pty->WaitFor([&] { return s.snapshots.Count() > snapshots; }, kSettleDeadline)) {
    throw Failure(std::string("nothing was drawn again after ") + after);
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
    throw Failure("no answer to a key: no new screen update or no beep");
  }
  Settle(s);
  CheckAll(s, "a key that beeps");
}

// The question being asked, from the model once the answer line has started:
// the last "(%)" or "(Y/N)" before the cursor.
// After "Redo from start" on a tiny screen the question may have scrolled
// away; it is then still the one before.
Question Soak::AwaitQuestion(Session& s, std::optional<Question> previous) {
  std::optional<Question> found;
  const auto start = Clock::now();
  // Until the answer has been taken and the next question drawn: the latest
  // snapshot may still be the screen from before the Enter.
  Settle(s);
  const bool seen = s.pty->WaitFor(
      [&] {
        const std::optional<ModelSnapshot> m = s.snapshots.Latest();
        if (!m) return false;
        const std::string text = m->TextBeforeCursor();
        const std::size_t again = text.rfind("(Y/N)");
        const std::size_t rate = text.rfind("(%)");
        if (again == std::string::npos && rate == std::string::npos) {
          // "Redo from start" asks the same again; on a screen of two rows
          // only the new "? " is left to see.
          const bool redo = text.find("Redo from start") != std::string::npos ||
                            (m->rows <= 2 && text.ends_with("? "));
          if (previous && redo) found = previous;
        } else if (rate == std::string::npos || (again != std::string::npos && again > rate)) {
          found = Question::Again;
        } else {
          found = Question::Rate;
        }
        return found.has_value() && text.find("? ") != std::string::npos;
      },
      kAnswerDeadline);
  if (!seen || !found) throw Failure("no question on the screen");
  stats_.slowestAnswer =
      std::max(stats_.slowestAnswer, std::chrono::duration_cast<Millis>(Clock::now() - start));
  return *found;
}

void Soak::CheckTerminalPutBack(Session& s, const e2e::ExitStatus& status) {
  const termios now = s.pty->TermiosNow();
  if (!e2e::SameTermios(s.pty->TermiosAtStart(), now)) {
    throw Failure("termios not put back after " + status.Describe() + ": " +
                  e2e::DescribeTermiosDifference(s.pty->TermiosAtStart(), now));
  }
  if (!s.pty->CursorVisible()) throw Failure("cursor left hidden after " + status.Describe());
  if (!s.pty->CursorBlinking() || s.pty->Shape() != e2e::CursorShape::Block) {
    throw Failure("cursor shape not put back after " + status.Describe());
  }
}

void Soak::End(Session& s, Question question) {
  // The ways a session ends, in turn; "n" and a fault need their question.
  enum Kind { Break, No, Fault, Terminate, HangUp };
  Kind kind = static_cast<Kind>(streams_.Below(5));
  if (kind == No && question != Question::Again) kind = Break;
  if (kind == Fault && question != Question::Rate) kind = Break;
  static constexpr std::array<const char*, 5> kNames = {"break", "n", "fault", "SIGTERM",
                                                        "hang-up"};
  const char* name = kNames[kind];
  burstInSession_ = -1;

  std::optional<e2e::ExitStatus> status;
  // Texts may run over a row end on a narrow screen, wrapped in a word or
  // moved whole to the next row by the fit check.
  auto shows = [&](std::string_view text) {
    std::string wrapped;
    std::string moved;
    for (int r = 0; r < s.pty->Rows(); ++r) {
      wrapped += s.pty->RawRow(r);
      moved += s.pty->Row(r) + " ";
    }
    return wrapped.find(text) != std::string::npos || moved.find(text) != std::string::npos;
  };
  auto hitAnyKey = [&](const char* report) {
    if (!s.pty->WaitFor([&] { return shows(kHitAnyKey); }, kEndDeadline)) {
      throw Failure(std::string("no \"Hit any key\" after ") + name);
    }
    // On the smallest screen the report may have scrolled away already.
    if (s.pty->Rows() >= 10 && !shows(report)) {
      throw Failure(std::string("no \"") + report + "\" after " + name);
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
      const auto before = ProcessCpuTime(s.pty->Pid());
      s.pty->HangUp();
      status = s.pty->WaitExit(kHangUpDeadline);
      if (status && before && status->CpuTime() - *before > kHangUpCpu) {
        throw Failure("the hang-up cost " + std::to_string((status->CpuTime() - *before).count()) +
                      " us of CPU");
      }
      break;
    }
  }
  if (!status) throw Failure(std::string("did not end after ") + name);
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
  if (!expected) throw Failure(std::string("ended by ") + name + " with " + status->Describe());
  if (kind != HangUp) CheckTerminalPutBack(s, *status);
  ++stats_.endings[name];
}

void Soak::RunSession(Size size, const std::string& term) {
  size_ = size;
  term_ = term;
  burstInSession_ = 0;
  sent_.clear();
  unchecked_.clear();
  try {
    honouring_ = emulators::EmulatorsHonouring(term);
    std::erase_if(honouring_, [](emulators::EmulatorKind kind) {
      return kind != emulators::EmulatorKind::Libvterm &&
             std::find(LiveEmulators::kKinds.begin(), LiveEmulators::kKinds.end(), kind) ==
                 LiveEmulators::kKinds.end();
    });
  } catch (const emulators::EmulatorError& error) {
    throw Failure(error.what());
  }
  Session s;
  e2e::SessionOptions options;
  options.program = options_.probe;
  options.arguments = {"--snapshots"};
  options.rows = size.rows;
  options.columns = size.columns;
  options.environment = {{"TERM", term}};
  options.passedDescriptors = {{3, s.snapshots.WriteEnd()}};
  s.pty = std::make_unique<e2e::PtySession>(std::move(options));
  s.snapshots.Start();
  s.pty->KeepTranscript(true);
  ++stats_.sessions;

  try {
    Question question = AwaitQuestion(s, std::nullopt);
    CheckAll(s, "the start");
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
          const LiveEmulators::Size to{std::max(rows, 2), s.pty->Columns()};
          TakeOutput(s);
          s.pty->Resize(to.first, to.second);
          live_.Resize(Home(), to);
          ++stats_.resizes;
        }
        if (burst.pausesMs[i] > 0) std::this_thread::sleep_for(Millis(burst.pausesMs[i]));
      }
      Settle(s);
      CheckAll(s, "a burst");
      CheckStillAnswering(s);
      if (streams_.Chance(15)) ResizeWindow(s);
      if (streams_.Chance(6)) StopAndContinue(s);
      if (streams_.Chance(35)) {
        std::string answer = streams_.Answer(question);
        if (streams_.Chance(30)) answer += streams_.TypedAhead();
        Send(s, answer);
        question = AwaitQuestion(s, question);
        CheckAll(s, "an answer");
        ++stats_.answers;
      }
      ++stats_.bursts;
      ++stats_.burstsBySize[std::to_string(size.columns) + "x" + std::to_string(size.rows)];
    }
    // xterm, whose capture costs most, once a session, before its end.
    if (auto model = s.snapshots.Latest()) {
      TakeOutput(s);
      CompareEmulators(*model, true, "the last burst");
    }
    End(s, question);
    stats_.snapshots += s.snapshots.Count();
    // The next program of this size starts in a window of this size.
    TakeOutput(s);
    live_.Resize(Home(), Home());
    // The terminals see the program's end as well, and the next program
    // starts on what it left.
    TakeOutput(s);
    unchecked_.clear();
  } catch (const Failure& failure) {
    std::ostringstream report;
    report << "soak FAILED: " << failure.what() << "\n"
           << "  seed " << options_.seed << ", size " << size.columns << "x" << size.rows
           << ", TERM=" << term << ", session " << stats_.sessions << ", burst "
           << (burstInSession_ < 0 ? std::string("(ending)") : std::to_string(burstInSession_))
           << " of the session, " << stats_.bursts << " bursts before it\n";
    if (!sent_.empty()) report << "  last bytes sent: " << Escaped(sent_.back()) << "\n";
    const std::string logName = "soak-failure-" + std::to_string(options_.seed) + ".log";
    std::ofstream log(logName);
    for (const std::string& write : sent_) log << Escaped(write) << "\n";
    report << "  every write of this session, one per line: " << logName << "\n"
           << "  replay: morvel_soak --seed " << options_.seed << "\n"
           << Context(s);
    throw Failure(report.str());
  }
}

int Soak::Run() {
  std::cout << "soak: seed " << options_.seed << std::endl;
  try {
    for (std::size_t i = 0; BudgetLeft(); ++i) {
      RunSession(kSizes[i / kTerms.size() % kSizes.size()], kTerms[i % kTerms.size()]);
    }
  } catch (const Failure& failure) {
    std::cout << failure.what() << std::flush;
    return 1;
  }
  const std::chrono::duration<double> ran = Clock::now() - started_;
  std::cout << "soak: " << stats_.bursts << " bursts, " << stats_.answers << " answers, "
            << stats_.sessions << " sessions in " << static_cast<long>(ran.count()) << " s; "
            << stats_.bytesSent << " bytes typed, " << stats_.bytesDrawn << " bytes drawn, "
            << stats_.snapshots << " model snapshots, " << stats_.comparisons
            << " screen comparisons; slowest question " << stats_.slowestAnswer.count()
            << " ms\n  bursts by size:";
  for (const auto& [size, count] : stats_.burstsBySize) std::cout << " " << size << " " << count;
  std::cout << "\n  resizes " << stats_.resizes << ", stops " << stats_.stops;
  std::cout << "\n  endings:";
  for (const auto& [name, count] : stats_.endings) std::cout << " " << name << " " << count;
  long passed = stats_.comparisons;
  long failed = 0;
  std::cout << "\n  screens compared with the model: libvterm " << stats_.comparisons;
  for (const auto& [kind, tally] : stats_.emulators) {
    std::cout << ", " << emulators::EmulatorName(kind) << " " << tally.comparisons;
    if (tally.disagreements > 0) std::cout << " (" << tally.disagreements << " part from it)";
    passed += tally.comparisons - tally.disagreements;
    failed += tally.disagreements;
  }
  std::cout << "\n";
  for (const auto& [kind, tally] : stats_.emulators) {
    if (!tally.first.empty()) std::cout << "soak FAILED: " << tally.first;
  }
  std::cout << "soak: " << passed << " passed, " << failed << " failed" << std::endl;
  return failed == 0 ? 0 : 1;
}

[[noreturn]] void Usage() {
  std::cerr << "usage: morvel_soak [--seed N] [--seconds S] [--bursts N] [--probe PATH]\n";
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
#ifdef MORVEL_PROBE_PATH
  options.probe = MORVEL_PROBE_PATH;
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
      } else {
        Usage();
      }
    } catch (const std::logic_error&) {
      Usage();
    }
  }
  if (!seeded) options.seed = std::random_device{}() & 0xFFFFFFFFu;
  if (options.seconds <= 0 && options.bursts <= 0) options.bursts = 100;
  if (options.probe.empty()) Usage();
  return options;
}

}  // namespace
}  // namespace morvel::soak

int main(int argc, char** argv) {
  const morvel::soak::Options options = morvel::soak::ParseOptions(argc, argv);
  morvel::soak::Soak soak(options);
  return soak.Run();
}
