#pragma once

// The console as the dialogue sees it: items written at the cursor under the
// console rules (fit check, deferred wrap, a scrolling text area above a last
// row that never scrolls), the keyboard, the answer line's display, and the
// endings after a fault or a break. No escape sequence leaves this layer's
// interface: the dialogue speaks in items, keys and lines.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "console/keyboard/key.h"
#include "console/screen/cursor_shape.h"
#include "console/terminal/device.h"
#include "fault/fault.h"

namespace morvel::console {

// Thrown when the break key is acted on, or Ctrl+C is typed into an answer
// line: main has the console report it and exits with status 0.
struct Break {};

// Thrown when redirected keyboard input has been read to its end: the program
// ends as at its normal end, writing nothing more.
struct EndOfInput {};

class Screen;

class Console {
 public:
  explicit Console(Device& device);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Each of these is a step of the program: a pending break is acted on first
  // (Break is thrown).
  void ClearScreen();
  void WriteItem(std::string_view text);       // fit-checked item, no line end
  void WriteLine(std::string_view text = {});  // fit-checked item, then a line end
  void WriteUnchecked(std::string_view text);  // written as is: the fixed field, "? "
  void LineEnd();
  void CheckBreak();  // a step that writes nothing (a computation)

  void Beep();

  // The keyboard.
  // Throws away every key typed ahead, and what has been read ahead. With a
  // redirected keyboard this reads the input to its end and throws
  // EndOfInput. A break pressed meanwhile is acted on right after.
  void DiscardPendingKeys();
  // Brings the screen up to date and waits for a key; the break key throws
  // Break.
  Key WaitKey();
  // A key that is already waiting, or that arrives within `within`, if any;
  // waits no longer than that (beyond completing a sequence whose first
  // bytes have arrived).
  std::optional<Key> PollKey(std::chrono::milliseconds within = std::chrono::milliseconds{0});

  // The answer line: it starts at the cursor, runs on over the following rows
  // and scrolls the text area as it grows.
  void BeginAnswerLine();
  void ShowAnswerLine(std::string_view line, std::size_t cursor, CursorShape shape);
  // Enter: the cursor goes to column 1 of the row below the line's last row
  // (the text area scrolls at its bottom row); a redirected standard output
  // receives the finished line and a line end.
  void EndAnswerLine(std::string_view line);
  // The function-key label row on the last row, shown or hidden.
  void ToggleLabelRow();

  // Called with the screen model after each update sent to the terminal, so
  // that a test build can show what it means the terminal to look like. The
  // program itself sets none.
  void SetUpdateObserver(std::function<void(const Screen&)> observer);

  // The endings, called once from main.
  void ReportFault(const Fault& fault);
  void ReportBreak();
  void Finish();  // the normal end: brings the screen up to date, nothing more

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace morvel::console
