/*
 * Puts one front on seven terminal emulators: a session starts the backend for its kind and covers
 * its screen with junk letters before the caller's first byte. Bytes fed then go both to a tracker
 * of unfinished sequences and to the backend, and a capture is refused while the tracker is inside
 * one. Free functions hold how the kinds differ in names, sizes and colours. A replay makes, feeds
 * and captures a session in one go, and several replays run on a thread each.
 */
#include "emulator_session.h"

#include <future>
#include <stdexcept>
#include <utility>

#include "backend.h"

namespace morvel::emulators {

std::string_view EmulatorName(EmulatorKind kind) {
  switch (kind) {
    case EmulatorKind::Libvterm:
      return "libvterm";
    case EmulatorKind::Tmux:
      return "tmux";
    case EmulatorKind::Screen:
      return "screen";
    case EmulatorKind::Xterm:
      return "xterm";
    case EmulatorKind::Vte:
      return "vte";
    case EmulatorKind::Kitty:
      return "kitty";
    case EmulatorKind::LinuxConsole:
      return "linux-console";
  }
  return "unknown";
}

// Searches kAllEmulators, so a kind left out of that array has a name but cannot be found by it.
std::optional<EmulatorKind> EmulatorNamed(std::string_view name) {
  for (EmulatorKind kind : kAllEmulators) {
    if (EmulatorName(kind) == name) return kind;
  }
  return std::nullopt;
}

bool HasBackColourErase(EmulatorKind kind) { return kind != EmulatorKind::Screen; }

bool TakesSize(EmulatorKind kind, int rows, int columns) {
  switch (kind) {
    case EmulatorKind::Vte:
    case EmulatorKind::Kitty:
      return columns >= 2;
    case EmulatorKind::LinuxConsole:
      // For example 24 by 78 fits, while 24 by 79 is odd and 26 by 80 too tall.
      return rows <= kLinuxConsoleRows && columns <= kLinuxConsoleColumns && columns % 2 == 0;
    default:
      return true;
  }
}

bool TakesResizeTo(EmulatorKind kind, int rows, int columns) {
  if (kind == EmulatorKind::Kitty && rows < 2) return false;
  return TakesSize(kind, rows, columns);
}

Screenshot AsShownBy(EmulatorKind kind, Screenshot shot) {
  if (kind != EmulatorKind::LinuxConsole) return shot;
  constexpr int kConsoleForeground = 7;
  constexpr int kConsoleBackground = 0;
  for (Look& look : shot.cells) {
    if (look.fg == kDefaultColour) look.fg = kConsoleForeground;
    if (look.bg == kDefaultColour) look.bg = kConsoleBackground;
    // The defaults have to be filled in before the swap: a reversed default look becomes 0 on 7,
    // where swapping first would leave 7 on 0.
    if (look.reverse) std::swap(look.fg, look.bg);
    look.reverse = false;
  }
  return shot;
}

std::string JunkBytes(int rows, int columns) {
  std::string junk;
  const int cells = rows * columns;
  junk.reserve(static_cast<std::size_t>(cells) + 3);
  // The letters run on across rows with no line breaks, so the terminal's own wrapping fills the
  // screen: at 80 columns the second row starts with 'c', as 80 % 26 is 2.
  for (int i = 0; i < cells; ++i) junk += static_cast<char>('a' + i % 26);
  // The last cell leaves a wrap pending; the cursor move ends it.
  return junk + "\x1b[H";
}

EmulatorSession::EmulatorSession(EmulatorKind kind, int rows, int columns)
    : kind_(kind), rows_(rows), columns_(columns) {
  if (rows < 1 || columns < 1) throw std::invalid_argument("an emulator needs a size");
  const Deadline deadline = After(kStartDeadline);
  switch (kind) {
    case EmulatorKind::Libvterm:
      backend_ = StartLibvterm(rows, columns);
      break;
    case EmulatorKind::Tmux:
      backend_ = StartTmux(rows, columns, deadline);
      break;
    case EmulatorKind::Screen:
      backend_ = StartScreen(rows, columns, deadline);
      break;
    case EmulatorKind::Xterm:
      backend_ = StartXterm(rows, columns, deadline);
      break;
    case EmulatorKind::Vte:
      backend_ = StartVte(rows, columns, deadline);
      break;
    case EmulatorKind::Kitty:
      backend_ = StartKitty(rows, columns, deadline);
      break;
    case EmulatorKind::LinuxConsole:
      backend_ = StartLinuxConsole(rows, columns, deadline);
      break;
  }
  // Shares the deadline of the start, and bypasses boundary_, which can ignore it because the junk
  // ends with a complete sequence.
  backend_->Write(JunkBytes(rows, columns), deadline);
}

// Defined here because the header only declares Backend, and unique_ptr needs the whole type to
// delete it.
EmulatorSession::~EmulatorSession() = default;

void EmulatorSession::Feed(std::string_view bytes) {
  boundary_.Feed(bytes);
  backend_->Write(bytes, After(kCaptureDeadline));
}

Screenshot EmulatorSession::Capture(Millis deadline) {
  if (!boundary_.AtBoundary()) {
    throw std::logic_error("the bytes fed to " + std::string(EmulatorName(kind_)) +
                           " end inside an escape sequence or a character");
  }
  return backend_->Capture(After(deadline));
}

void EmulatorSession::Resize(int rows, int columns, Millis deadline) {
  // If this throws, Rows() and Columns() keep the old size.
  backend_->Resize(rows, columns, After(deadline));
  rows_ = rows;
  columns_ = columns;
}

Screenshot Replay(EmulatorKind kind, int rows, int columns, std::string_view bytes) {
  EmulatorSession session(kind, rows, columns);
  session.Feed(bytes);
  return session.Capture();
}

}  // namespace morvel::emulators

namespace morvel::emulators {

std::vector<Screenshot> ReplayEach(const std::vector<EmulatorKind>& kinds, int rows, int columns,
                                   std::string_view bytes) {
  std::vector<std::future<Screenshot>> replays;
  for (EmulatorKind kind : kinds) {
    replays.push_back(
        std::async(std::launch::async, [=] { return Replay(kind, rows, columns, bytes); }));
  }
  std::vector<Screenshot> shots;
  for (auto& replay : replays) shots.push_back(replay.get());
  return shots;
}

}  // namespace morvel::emulators
