#pragma once

// The same bytes into seven terminal emulators, and what each then shows.
//
//   EmulatorSession tmux(EmulatorKind::Tmux, 25, 80);
//   tmux.Feed(bytes);
//   Screenshot shot = tmux.Capture();
//
// libvterm runs in this process; tmux, GNU screen (inside a tmux pane),
// xterm (on an Xvfb display of its own) and kitty (on a shared one) run a
// small agent of ours as their program, which writes the bytes to its
// terminal exactly as given; VTE's widget is held by a host program of ours
// that feeds them to it; the Linux console gets them from an agent in its
// machine (linux_console_machine.h). Each starts from a screen full of junk
// letters in the default colours, so that a clear the bytes miss shows, in
// a UTF-8 locale, with TERM as the emulator sets it and its settings its own
// (GNU screen with its built-in defaults: no screenrc). The servers (one
// tmux, the shared Xvfb, the console's machine) are started at first use,
// shared by the sessions of the process and ended with it.
//
// A missing emulator, or one that does not answer in time, throws
// EmulatorError: never a reason to skip.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator_error.h"
#include "screenshot.h"
#include "sequence_boundary.h"

namespace morvel::emulators {

enum class EmulatorKind { Libvterm, Tmux, Screen, Xterm, Vte, Kitty, LinuxConsole };

inline constexpr std::array<EmulatorKind, 7> kAllEmulators = {
    EmulatorKind::Libvterm, EmulatorKind::Tmux,  EmulatorKind::Screen,      EmulatorKind::Xterm,
    EmulatorKind::Vte,      EmulatorKind::Kitty, EmulatorKind::LinuxConsole};

// "libvterm", "tmux", "screen", "xterm", "vte", "kitty", "linux-console"
std::string_view EmulatorName(EmulatorKind kind);
std::optional<EmulatorKind> EmulatorNamed(std::string_view name);

// Whether an erase or an insertion of characters fills with the current
// background (bce). GNU screen's defbce is off by default; the rest do, but
// kitty not for the rows a scroll or an inserted line brings in
// (known_disagreements_test.cpp).
bool HasBackColourErase(EmulatorKind kind);

// Whether a window of `kind` can be `rows` by `columns`: VTE's, and
// kitty's when resized, two columns wide at least, the Linux console's VGA
// text 80x25 at most with an even number of columns; the others take any
// size.
bool TakesSize(EmulatorKind kind, int rows, int columns);
// The Linux console's largest window.
inline constexpr int kLinuxConsoleRows = 25;
inline constexpr int kLinuxConsoleColumns = 80;
// Whether a window of `kind` already open can be resized to that size: a
// kitty window resized to a single row never takes it, although one can
// open so.
bool TakesResizeTo(EmulatorKind kind, int rows, int columns);

// `shot` in the terms `kind` can show it in, for comparing with what it
// shows: the Linux console has no default colours of its own apart from
// light grey on black, and shows reverse video as the two colours swapped.
// Every other kind shows `shot` as it is.
Screenshot AsShownBy(EmulatorKind kind, Screenshot shot);

// The screen every session starts from: the letters a to z over and over in
// the default colours, the cursor at the top left.
std::string JunkBytes(int rows, int columns);

class Backend;

class EmulatorSession {
 public:
  static constexpr Millis kStartDeadline{20000};
  static constexpr Millis kCaptureDeadline{10000};

  EmulatorSession(EmulatorKind kind, int rows, int columns);
  ~EmulatorSession();
  EmulatorSession(const EmulatorSession&) = delete;
  EmulatorSession& operator=(const EmulatorSession&) = delete;

  EmulatorKind Kind() const { return kind_; }
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

  // More bytes for the terminal, in pieces as they come.
  void Feed(std::string_view bytes);
  // The screen once the emulator has drawn everything fed. The bytes fed must
  // not end inside an escape sequence or a character (std::logic_error).
  Screenshot Capture(Millis deadline = kCaptureDeadline);
  // The window is made `rows` by `columns`, as a user's drag would, and the
  // program in it told.
  void Resize(int rows, int columns, Millis deadline = kCaptureDeadline);

 private:
  EmulatorKind kind_;
  int rows_;
  int columns_;
  std::unique_ptr<Backend> backend_;
  SequenceBoundary boundary_;
};

// A fresh session fed `bytes`, captured.
Screenshot Replay(EmulatorKind kind, int rows, int columns, std::string_view bytes);

// The same into each of `kinds` at once, in their order: the slow starts
// (an X server and xterm) overlap the quick ones.
std::vector<Screenshot> ReplayEach(const std::vector<EmulatorKind>& kinds, int rows, int columns,
                                   std::string_view bytes);

}  // namespace morvel::emulators
