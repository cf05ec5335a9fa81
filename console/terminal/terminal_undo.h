#pragma once

// The one record of every change this program makes to the terminal: the
// modes (termios) of the keyboard and of the display, and the bytes that put
// the display's own state back (attributes, scroll region, cursor shape). It
// undoes them last change first on every way out, from ordinary code and from
// signal handlers alike, so everything it does on that path is
// async-signal-safe: fixed storage, atomics, write(2) and tcsetattr(3).

#include <termios.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <string_view>

namespace morvel::console {

// The restore bytes kept for the signal handlers. A signal may arrive while a
// new sequence is being stored, so there are two buffers: the new bytes go to
// the one not in use, then a single atomic store makes it the current one.
class RestoreSequenceSlot {
 public:
  static constexpr std::size_t kCapacity = 2048;

  // Keeps `bytes`; a sequence longer than the capacity is cut before the last
  // escape that does not fit whole, so no half sequence is ever written.
  void Store(std::string_view bytes);
  std::string_view Current() const;

 private:
  std::array<std::array<char, kCapacity>, 2> buffers_{};
  std::array<std::size_t, 2> lengths_{};
  std::atomic<int> current_{0};
};

// The longest prefix of `bytes` within `capacity` that does not end inside an
// escape sequence (one that begins with ESC and runs past the capacity).
std::size_t FittingPrefix(std::string_view bytes, std::size_t capacity);

class TerminalUndo {
 public:
  // Saves the modes of `fd`, then applies `changed` at once (TCSANOW: keys
  // typed ahead stay queued). False, with nothing recorded, when the modes
  // cannot be read or set.
  bool ChangeModes(int fd, const termios& changed);
  // The display the restore bytes go to; recorded after the modes so that the
  // bytes are written while the display is still in the program's modes.
  void SetDisplay(int fd);
  void SetRestoreSequence(std::string_view bytes);

  // Undoes every change, last first: the restore bytes, then each saved mode
  // with TCSADRAIN so the last output leaves in the program's modes. Safe in
  // a signal handler. With `final` the changes are not taken again.
  void UndoAll(bool final);
  // Takes the changed modes again after a stop (SIGCONT); the display is not
  // redrawn. Does nothing after a final undo or when another process group
  // has the terminal.
  void Redo();
  // Whether the modes changes are in force.
  bool ModesActive() const;
  // Set from a watchdog when an emergency undo is stuck on a terminal that no
  // longer reads: blocked writes end (EINTR) and are not retried, and the
  // modes are set without waiting for output to drain.
  void Hurry(bool hurry);

  // Drops the record once everything is undone (a new Terminal may start).
  void Clear();

  // The record the signal handlers use; there is one terminal per program.
  static TerminalUndo& Instance();

 private:
  struct ModesChange {
    int fd = -1;
    termios saved{};
    termios changed{};
    std::atomic<bool> active{false};
  };
  static constexpr std::size_t kMaxModes = 2;

  std::array<ModesChange, kMaxModes> modes_{};
  std::atomic<std::size_t> mode_count_{0};
  std::atomic<int> display_fd_{-1};
  RestoreSequenceSlot sequence_;
  std::atomic<bool> finished_{false};
  std::atomic<bool> hurry_{false};
};

// Writes all of `bytes` to `fd`, retrying after short writes, after EINTR
// (unless `hurry` is set by then) and after EAGAIN (waiting with poll), and
// giving up on any other error; async-signal-safe. False on error.
bool WriteAllSignalSafe(int fd, std::string_view bytes, const std::atomic<bool>* hurry = nullptr);

}  // namespace morvel::console
