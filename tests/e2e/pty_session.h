#pragma once

// Runs a program in a pseudo-terminal and shows what a user would see: the
// bytes the program writes are read continuously by a background thread and
// fed to a terminal emulator (libvterm), whose screen, cursor, bells and
// cursor shape the tests compare. Keys are written to the terminal as an
// xterm would send them (key_names.h). Every wait has a deadline; nothing here
// sleeps a fixed time and hopes.
//
// Used by the end-to-end tests, and kept general enough for a benchmark or a
// soak run: nothing in it knows which program it drives.

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace morvel::e2e {

using Millis = std::chrono::milliseconds;

// The calculator binary, as built beside the tests.
#ifdef MORVEL_BINARY_PATH
inline std::string MorvelBinary() { return MORVEL_BINARY_PATH; }
#endif

struct SessionOptions {
  std::string program;
  std::vector<std::string> arguments;
  int rows = 25;
  int columns = 80;
  // The window-size request answers 0 rows and 0 columns, as on a serial
  // line, while the emulator still draws at rows x columns.
  bool reportsNoSize = false;
  // Standard input from this file instead of the terminal.
  std::optional<std::string> stdinFile;
  // Standard input from a pipe instead of the terminal (see WriteStdin).
  bool stdinPipe = false;
  // Standard output to this file (created or truncated) instead of the
  // terminal.
  std::optional<std::string> stdoutFile;
  // Added to, or replacing, the environment; TERM is xterm-256color unless
  // given here.
  std::vector<std::pair<std::string, std::string>> environment;
  // Further descriptors for the program: {its number there, ours}.
  std::vector<std::pair<int, int>> passedDescriptors;
  // Keep every byte received from the first on (see Transcript).
  bool keepTranscript = false;
};

// How the program ended.
struct ExitStatus {
  bool exited = false;  // ended by exit(): `code` holds its status
  int code = 0;
  bool signaled = false;  // ended by a signal: `signal` holds it
  int signal = 0;
  rusage usage{};

  bool ExitedWith(int status) const { return exited && code == status; }
  bool KilledBy(int sig) const { return signaled && signal == sig; }
  std::chrono::microseconds CpuTime() const;
  std::string Describe() const;  // "exit 0", "signal 15 (Terminated)"
};

struct CursorPos {
  int row = 0;  // from 0
  int col = 0;  // from 0
  friend bool operator==(const CursorPos&, const CursorPos&) = default;
};

// One cell as drawn: its character (a blank for an empty cell), its colours
// as palette indices (-1 for the terminal's default colour, -2 for one given
// by value), and whether it is in reverse video.
struct CellLook {
  char32_t ch = U' ';
  int foreground = -1;
  int background = -1;
  bool reverse = false;
};

// libvterm's cursor shapes (VTERM_PROP_CURSORSHAPE_*).
enum class CursorShape { Block = 1, Underline = 2, BarLeft = 3 };
std::string_view ShapeName(CursorShape shape);

// How the cursor is drawn: what DECSCUSR and DECTCEM set.
struct CursorStyle {
  CursorShape shape = CursorShape::Block;
  bool blinking = true;
  bool visible = true;
  friend bool operator==(const CursorStyle&, const CursorStyle&) = default;
  std::string Describe() const;  // "blinking block", "steady underline, hidden"
};

// The terminal settings that matter for restoring a terminal, compared field
// by field; Describe lists the fields that differ.
bool SameTermios(const termios& a, const termios& b);
std::string DescribeTermiosDifference(const termios& before, const termios& after);

// The settings a shell leaves a terminal in: canonical input, echo, signals.
termios TypicalCookedTermios();

class PtySession {
 public:
  // Starts the program; throws std::runtime_error when it cannot.
  explicit PtySession(SessionOptions options);
  // Kills the program if it is still running.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Writing to the terminal (the keyboard).
  void Write(std::string_view bytes);
  // The keys of `keys` (key_names.h) in one write: a paste, or keys typed
  // ahead.
  void Burst(std::string_view keys);
  // The keys one at a time: after each, waits until the screen has been quiet
  // for `gap`. After a lone Esc it first waits until the program has read it
  // and waits for the next key without a deadline (WaitKeyDecided), since
  // only that pause tells it from the start of a sequence.
  void Type(std::string_view keys, Millis gap = Millis(25));

  // Whether everything the program has written so far has been drawn.
  bool AllOutputDrawn() const;
  // For bytes just written that begin a sequence (a lone Esc, ESC [, a
  // control string): waits until the program has waited for the rest with a
  // deadline and then decided what they mean (it waits for input with no
  // deadline again, nothing typed is unread) and all it wrote has been drawn.
  // False at the deadline, or where /proc does not tell.
  bool WaitKeyDecided(Millis deadline = Millis(3000));

  // Output from another program on the same terminal (a shell while the
  // program is stopped), drawn like the program's own.
  void WriteFromAnotherProgram(std::string_view bytes);

  // Standard input when it is a pipe.
  void WriteStdin(std::string_view bytes);
  void CloseStdin();

  void SendSignal(int sig);
  // The window takes a new size, as when a user drags it: the terminal's
  // size changes (the kernel tells the program by SIGWINCH, and so does
  // this), and the emulator draws at the new size from now on.
  void Resize(int rows, int columns);
  // Where in the kept transcript each resize came, from what size to what.
  struct ResizeMark {
    std::size_t offset = 0;
    int fromRows = 0;
    int fromColumns = 0;
    int rows = 0;
    int columns = 0;
  };
  std::vector<ResizeMark> Resizes() const;
  // The terminal stops being read: the screen stays as it is, and a program
  // that writes more soon blocks. For tests of a terminal that has stalled.
  void StopReading();
  // Closes the terminal's master side, as when a terminal window is closed:
  // the program's terminal is hung up. Stops reading first; nothing can be
  // written afterwards.
  void HangUp();
  pid_t Pid() const { return pid_; }

  // The screen as drawn so far. Rows count from 0.
  int Rows() const;
  int Columns() const;
  // The TERM the program was given.
  std::string TerminalType() const;
  std::string Row(int row) const;           // trailing blanks trimmed
  std::string RawRow(int row) const;        // all columns
  std::vector<std::string> Screen() const;  // every row, trimmed
  // The rows from `first` to `last`, both included, trimmed.
  std::vector<std::string> RowRange(int first, int last) const;
  CursorPos Cursor() const;
  bool CursorVisible() const;
  CursorShape Shape() const;
  bool CursorBlinking() const;
  // Every cell, row by row.
  std::vector<CellLook> Cells() const;
  CursorStyle Style() const;
  // The emulator's own style before the program wrote anything: what a
  // program must leave behind.
  const CursorStyle& StyleAtStart() const { return styleAtStart_; }
  int Bells() const;
  std::size_t BytesReceived() const;
  std::size_t Reads() const;
  // The bytes received, kept only when asked for before they arrive.
  void KeepTranscript(bool keep);
  std::string Transcript() const;
  // The bytes received since the last call (or since keeping began), which
  // are then no longer kept (nor the resizes among them).
  std::string TakeTranscript();
  // A short picture of the screen for failure messages: the non-blank rows
  // with their numbers, the cursor, the bells and, once ended, the status.
  std::string Dump() const;

  // Waiting. Each returns whether the condition came true before the
  // deadline; a condition on the screen also gives up once the program has
  // ended and its last output has been drawn.
  bool WaitFor(const std::function<bool()>& condition, Millis deadline = kDefaultDeadline);
  bool WaitForText(std::string_view text, Millis deadline = kDefaultDeadline);
  bool WaitForRowText(int row, std::string_view text, Millis deadline = kDefaultDeadline);
  bool WaitForCursor(CursorPos pos, Millis deadline = kDefaultDeadline);
  // Until no byte has arrived for `quiet`.
  bool WaitQuiet(Millis quiet, Millis deadline = kDefaultDeadline);
  // Until the program has ended and what it wrote last has been drawn.
  std::optional<ExitStatus> WaitExit(Millis deadline = kDefaultDeadline);
  // Whether it has ended (without waiting); the status once it has.
  std::optional<ExitStatus> Ended();

  // The terminal's settings now, read through a slave descriptor that the
  // harness keeps open, and as they were set before the program started.
  termios TermiosNow() const;
  const termios& TermiosAtStart() const { return startTermios_; }

  static constexpr Millis kDefaultDeadline{5000};

 private:
  void Launch();
  void ReadLoop();
  void Feed(const char* bytes, std::size_t length);
  bool Reap(bool block);
  // Until no byte has arrived for `quiet` counted from `from` on.
  bool QuietSince(std::chrono::steady_clock::time_point from, Millis quiet,
                  std::chrono::steady_clock::duration deadline);
  std::string RowLocked(int row) const;

  SessionOptions options_;
  pid_t pid_ = -1;
  int master_ = -1;
  // The reader is taking bytes off the terminal and drawing them.
  std::atomic<bool> feeding_{false};
  int slave_ = -1;
  int stdinWriter_ = -1;
  int stopPipe_[2] = {-1, -1};
  termios startTermios_{};
  CursorStyle styleAtStart_;

  mutable std::recursive_mutex mutex_;
  std::condition_variable_any changed_;
  struct Emulator;
  std::unique_ptr<Emulator> emulator_;
  std::size_t bytesReceived_ = 0;
  // What bytesReceived_ reaches once another program's bytes have come.
  std::size_t awaitedBytes_ = 0;
  std::size_t reads_ = 0;
  bool keepTranscript_ = false;
  std::string transcript_;
  std::vector<ResizeMark> resizes_;
  std::chrono::steady_clock::time_point lastByte_;
  std::chrono::steady_clock::time_point lastWrite_;
  std::optional<ExitStatus> status_;
  std::chrono::steady_clock::time_point endedAt_;
  std::thread reader_;
};

}  // namespace morvel::e2e
