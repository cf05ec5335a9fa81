#pragma once

// The byte side of the console: where the screen's bytes go and where the
// keyboard's bytes come from. The real one is the terminal (terminal.h); tests
// put a scripted one in its place.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "terminfo/entry.h"

namespace morvel::console {

struct ScreenSize {
  int rows = 25;
  int columns = 80;
};

struct InputEvent {
  // Resized: the display's size has changed (Size() tells the new one);
  // Resumed: the program was continued after a stop, and the display must
  // be taken back and drawn again.
  enum class Kind { Bytes, Timeout, Break, EndOfInput, Resized, Resumed };
  Kind kind = Kind::Timeout;
  std::string bytes;  // with Kind::Bytes: what was read, at least one byte
};

class Device {
 public:
  virtual ~Device() = default;

  // Whether standard input, and standard output, are the terminal.
  virtual bool KeyboardIsTerminal() const = 0;
  virtual bool OutputIsTerminal() const = 0;
  // Whether there is a terminal to draw on at all (standard output, or the
  // terminal the keyboard belongs to when only the output is redirected).
  virtual bool HasDisplay() const = 0;
  // The display's size now; where the display does not tell it, what
  // window_size.h says is taken instead.
  virtual ScreenSize Size() const = 0;
  // The terminal's type ("xterm-256color", "linux", "screen", ...) and its
  // entry in the terminfo database, read once at start: not known when the
  // type is unset or the database has no entry of that name.
  virtual const terminfo::Entry& TerminalEntry() const = 0;

  // One write of bytes to the display; does nothing when there is none.
  virtual void WriteDisplay(std::string_view bytes) = 0;
  // Bytes for standard output when it is not the terminal.
  virtual void WriteOutput(std::string_view bytes) = 0;

  // Waits for keyboard input for at most `timeout` (forever when absent; a
  // zero timeout only looks). Returns the bytes read, or Timeout, or Break
  // when the break key was pressed (the break is then consumed), or
  // EndOfInput when redirected input has been read to its end, or Resized or
  // Resumed when that happened to the display (each consumed).
  virtual InputEvent Read(std::optional<std::chrono::milliseconds> timeout) = 0;
  // Whether the break key was pressed since it was last taken; takes it.
  virtual bool TakeBreak() = 0;

  // The bytes that put the display back as it was before the program
  // started (modes, attributes, scroll region, cursor shape), ending with the
  // cursor where the program's output left it. Written on every way out,
  // terminating signals included; the latest call wins.
  virtual void SetRestoreSequence(std::string_view bytes) = 0;

  // The short pause before "Hit any key to return to system".
  virtual void Pause(std::chrono::milliseconds length) = 0;
};

}  // namespace morvel::console
