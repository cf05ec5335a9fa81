// How the program ends when the streams fail under it, always after putting
// the terminal back as far as it still can be:
//
// - The terminal goes away (a read gives end of file or EIO in raw mode, poll
//   reports a hangup or an error, a write to the display fails): it ends as
//   by SIGHUP, with the default action, as a hangup would have ended it.
// - A redirected standard output whose reader has gone (EPIPE): it ends as by
//   SIGPIPE, like any pipe writer.
// - Any other write error on a redirected standard output (a full disk, a
//   quota, an I/O error): "morvel: cannot write standard output: <reason>" on
//   standard error, and exit status 255, since the output is incomplete.
// - A redirected standard input that cannot be read is at its end.
//
// Before anything else, when there is a terminal to draw on but TERM is unset
// or names a type the terminfo database does not know, one line on standard
// error says so and that the plain line mode is used, as other programs warn
// of a terminal they cannot drive (wherever standard error goes: it is where
// a user looks for why a program behaves as it does). Nothing else changes.
// Without any terminal the type does not matter, and nothing is said.

#include "console/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/terminal/signals.h"
#include "console/terminal/terminal_undo.h"
#include "console/terminal/window_size.h"
#include "messages/visible_text.h"

namespace morvel::console {

namespace {

constexpr int kKeyboard = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;
// What one Read takes at most: a large paste arrives in a few reads.
constexpr std::size_t kReadChunk = 4096;
// The status after a write error on a redirected standard output other than
// a closed pipe, the same as after a fault.
constexpr int kOutputErrorStatus = 255;

bool SameDevice(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (fstat(a, &first) != 0 || fstat(b, &second) != 0) return false;
  return first.st_rdev == second.st_rdev;
}

int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

// The terminal the keyboard belongs to, opened for drawing when standard
// output goes elsewhere; -1 when there is no way to write to it.
int OpenKeyboardTerminal() {
  int fd = AboveStandardStreams(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (fd >= 0 && SameDevice(fd, kKeyboard)) return fd;
  if (fd >= 0) close(fd);
  // Not our controlling terminal: open the keyboard's own by its name.
  if (const char* name = ttyname(kKeyboard); name != nullptr) {
    fd = AboveStandardStreams(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (fd >= 0 && SameDevice(fd, kKeyboard)) return fd;
    if (fd >= 0) close(fd);
  }
  // Last, standard input itself, when it was opened for writing too.
  const int flags = fcntl(kKeyboard, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) {
    return fcntl(kKeyboard, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  }
  return -1;
}

// The keyboard's modes: every key arrives as its bytes at once, unechoed, with
// no signal, flow-control or newline translation on the way (so Ctrl+C,
// Ctrl+Z, Ctrl+\, Ctrl+S, Ctrl+Q, Ctrl+V, Ctrl+O are bytes and CR stays CR).
void MakeKeyboardRaw(termios& modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
}

// The display's: bytes go out as written; the renderer writes CR LF itself.
void MakeDisplayRaw(termios& modes) { modes.c_oflag &= ~static_cast<tcflag_t>(OPOST); }

// Writes everything; 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written == 0) return EIO;  // took nothing: retrying would spin
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    // Someone made the descriptor non-blocking: wait until it takes more.
    pollfd out{fd, POLLOUT, 0};
    if (poll(&out, 1, -1) < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if ((out.revents & POLLNVAL) != 0) return EBADF;
    if ((out.revents & (POLLERR | POLLHUP)) != 0 && (out.revents & POLLOUT) == 0) return EIO;
  }
  return 0;
}

// The display's window size as it reports it, 0 where it tells nothing.
ScreenSize ReportedSize(int display) {
  ScreenSize reported{0, 0};
  if (winsize window{}; display >= 0 && ioctl(display, TIOCGWINSZ, &window) == 0) {
    reported.rows = window.ws_row;
    reported.columns = window.ws_col;
  }
  return reported;
}

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

// The line that tells why the dialogue comes line by line: TERM is unset (or
// empty), or the database has no entry of that name. TERM may hold anything,
// of any length: it is shown as every message shows a value.
std::string UnknownTypeWarning(std::string_view type) {
  if (type.empty()) return "morvel: TERM is not set; using plain line mode\n";
  return messages::VisibleText("morvel: terminal type " + messages::Quoted(type) +
                               " is unknown; using plain line mode") +
         "\n";
}

// The terminal has gone (hung up, closed, or refusing output): there is no
// one left to talk to, so end as a hangup would, at once.
[[noreturn]] void TerminalGone() { EndBySignal(SIGHUP); }

// Milliseconds left until `deadline`, rounded up so a wait never ends early.
int MillisecondsUntil(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long left_ns =
      (static_cast<long long>(deadline.tv_sec) - now.tv_sec) * 1'000'000'000LL +
      (deadline.tv_nsec - now.tv_nsec);
  if (left_ns <= 0) return 0;
  return static_cast<int>(std::min<long long>((left_ns + 999'999) / 1'000'000, INT_MAX));
}

timespec DeadlineAfter(std::chrono::milliseconds length) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  const long long total_ns =
      deadline.tv_nsec +
      static_cast<long long>(std::max<long long>(length.count(), 0)) * 1'000'000LL;
  deadline.tv_sec += static_cast<time_t>(total_ns / 1'000'000'000LL);
  deadline.tv_nsec = static_cast<long>(total_ns % 1'000'000'000LL);
  return deadline;
}

}  // namespace

struct Terminal::State {
  SignalHandlers signals;
  bool keyboard_is_terminal = false;
  bool output_is_terminal = false;
  int display = -1;
  bool own_display = false;  // opened here, so closed here
  bool keyboard_raw = false;
  ScreenSize size;
  terminfo::Entry entry;
};

Terminal::Terminal(terminfo::Entry entry) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.entry = std::move(entry);
  s.keyboard_is_terminal = isatty(kKeyboard) == 1;
  s.output_is_terminal = isatty(kOutput) == 1;
  if (s.output_is_terminal) {
    s.display = kOutput;
  } else if (s.keyboard_is_terminal) {
    s.display = OpenKeyboardTerminal();
    s.own_display = s.display >= 0;
  }

  s.size = ReportedSize(s.display);
  if (s.size.rows <= 0 || s.size.columns <= 0) {
    s.size =
        ChooseSize({s.size, Variable("LINES"), Variable("COLUMNS"),
                    std::max(s.entry.Number("lines"), 0), std::max(s.entry.Number("cols"), 0)});
  }
  if (s.display >= 0 && !s.entry.Known()) {
    // In the modes found, before any is changed, so that the line ends as
    // any other program's.
    WriteAll(STDERR_FILENO, UnknownTypeWarning(s.entry.Name()));
  }

  // The handlers are in place before the first change, so no way out misses
  // an undo. Keyboard and display are most often one terminal: one change.
  TerminalUndo& undo = TerminalUndo::Instance();
  const bool shared = s.keyboard_is_terminal && s.display >= 0 && SameDevice(kKeyboard, s.display);
  termios modes{};
  if (s.keyboard_is_terminal && tcgetattr(kKeyboard, &modes) == 0) {
    MakeKeyboardRaw(modes);
    if (shared) MakeDisplayRaw(modes);
    s.keyboard_raw = undo.ChangeModes(kKeyboard, modes);
  }
  if (s.display >= 0 && !shared && tcgetattr(s.display, &modes) == 0) {
    MakeDisplayRaw(modes);
    undo.ChangeModes(s.display, modes);
  }
  undo.SetDisplay(s.display);

  // exit() from anywhere skips our destructor; the record is empty by then
  // when the destructor did run.
  static const bool at_exit_registered =
      std::atexit([] { TerminalUndo::Instance().UndoAll(/*final=*/true); }) == 0;
  static_cast<void>(at_exit_registered);
}

Terminal::~Terminal() {
  // No handler may run between the undo and the old dispositions coming back;
  // blocked signals act, with those dispositions, once everything is put back.
  SignalHandlers::Blocked blocked;
  TerminalUndo& undo = TerminalUndo::Instance();
  undo.UndoAll(/*final=*/true);
  undo.Clear();
  if (state_->own_display) close(state_->display);
  state_.reset();
}

bool Terminal::KeyboardIsTerminal() const { return state_->keyboard_is_terminal; }
bool Terminal::OutputIsTerminal() const { return state_->output_is_terminal; }
bool Terminal::HasDisplay() const { return state_->display >= 0; }
ScreenSize Terminal::Size() const {
  // What the display says now; what was known before where it says nothing.
  const ScreenSize now = ReportedSize(state_->display);
  if (now.rows > 0) state_->size.rows = now.rows;
  if (now.columns > 0) state_->size.columns = now.columns;
  return state_->size;
}
const terminfo::Entry& Terminal::TerminalEntry() const { return state_->entry; }

void Terminal::WriteDisplay(std::string_view bytes) {
  if (state_->display < 0) return;
  if (WriteAll(state_->display, bytes) != 0) TerminalGone();
}

void Terminal::WriteOutput(std::string_view bytes) {
  const int error = WriteAll(kOutput, bytes);
  if (error == 0) return;
  if (state_->output_is_terminal) TerminalGone();
  if (error == EPIPE) EndBySignal(SIGPIPE);  // the reader has gone: end as a pipe writer does
  // A full disk, a quota, an I/O error: the output is incomplete, so say so.
  const std::string message =
      std::string("morvel: cannot write standard output: ") + std::strerror(error) + "\n";
  EndWithStatus(kOutputErrorStatus, message);
}

InputEvent Terminal::Read(std::optional<std::chrono::milliseconds> timeout) {
  State& s = *state_;
  // With no timeout the wait has no deadline (and `deadline` is unused).
  const bool bounded = timeout.has_value();
  const timespec deadline = DeadlineAfter(timeout.value_or(std::chrono::milliseconds(0)));
  for (;;) {
    if (TakeBreakFlag()) {
      s.signals.DrainWake();
      return {InputEvent::Kind::Break, {}};
    }
    if (TakeResumeFlag()) {
      s.signals.DrainWake();
      TakeResizeFlag();  // the whole screen is drawn again anyway
      return {InputEvent::Kind::Resumed, {}};
    }
    if (TakeResizeFlag()) {
      s.signals.DrainWake();
      return {InputEvent::Kind::Resized, {}};
    }
    pollfd watched[2] = {{kKeyboard, POLLIN, 0}, {s.signals.WakeFd(), POLLIN, 0}};
    const int wait = bounded ? MillisecondsUntil(deadline) : -1;
    const int ready = poll(watched, 2, wait);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;  // a signal: look at the flag again
      // poll itself failing leaves no way to wait for keys.
      if (s.keyboard_is_terminal) TerminalGone();
      return {InputEvent::Kind::EndOfInput, {}};
    }
    if (ready == 0) return {InputEvent::Kind::Timeout, {}};
    if (watched[1].revents != 0) {
      s.signals.DrainWake();
      continue;
    }
    const short events = watched[0].revents;
    if ((events & POLLNVAL) != 0) {
      // Standard input is closed: nothing will ever come.
      if (s.keyboard_is_terminal) TerminalGone();
      return {InputEvent::Kind::EndOfInput, {}};
    }
    std::string bytes(kReadChunk, '\0');
    const ssize_t got = read(kKeyboard, bytes.data(), bytes.size());
    if (got > 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return {InputEvent::Kind::Bytes, std::move(bytes)};
    }
    const bool hung_up = (events & (POLLHUP | POLLERR)) != 0;
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) && !hung_up) {
      continue;
    }
    if (s.keyboard_is_terminal) {
      // In raw mode a terminal read gives nothing only when it has gone; in
      // its own modes (raw mode refused) end of file is Ctrl+D.
      if (got == 0 && !s.keyboard_raw && !hung_up) return {InputEvent::Kind::EndOfInput, {}};
      TerminalGone();
    }
    // End of a file or pipe, or an input that cannot be read (a directory):
    // the input is over either way.
    return {InputEvent::Kind::EndOfInput, {}};
  }
}

bool Terminal::TakeBreak() {
  const bool taken = TakeBreakFlag();
  if (taken) state_->signals.DrainWake();
  return taken;
}

void Terminal::SetRestoreSequence(std::string_view bytes) {
  TerminalUndo::Instance().SetRestoreSequence(bytes);
}

void Terminal::Pause(std::chrono::milliseconds length) {
  const timespec deadline = DeadlineAfter(length);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace morvel::console
