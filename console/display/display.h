#pragma once

// How the program's output reaches the user. There is one way of drawing for
// each kind of standard output, chosen once at start (MakeDisplay), and each
// holds its whole behaviour in a file of its own:
//   - full_screen_display: a terminal with cursor addressing, drawn from the
//     screen model;
//   - line_display: a terminal without it (a dumb terminal, an editor's
//     shell buffer), written line by line with the answer line drawn where
//     it stands;
//   - redirected_display: standard output to a file or a pipe, with the
//     answer line drawn on the terminal that the keyboard belongs to, if any.
//
// Every display keeps the screen model: the fit check and the column that
// text goes to follow the same console rules whatever the output is.

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "console/screen/capabilities.h"
#include "console/screen/cursor_shape.h"
#include "console/screen/screen.h"
#include "console/terminal/device.h"

namespace morvel::console {

class Display {
 public:
  virtual ~Display() = default;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  const Screen& screen() const { return screen_; }

  virtual void Clear() = 0;
  // Text at the cursor, fit-checked as an item or written as it is.
  virtual void Put(std::string_view text, bool checked) = 0;
  virtual void LineEnd() = 0;

  virtual void BeginAnswerLine() = 0;
  virtual void ShowAnswerLine(std::string_view line, std::size_t cursor, CursorShape shape) = 0;
  // Enter: the line is finished.
  virtual void EndAnswerLine(std::string_view line) = 0;
  // The function-key label row; only a full screen has one.
  virtual void ToggleLabelRow() {}

  // Sends the terminal what it does not show yet, then `bells` rings.
  virtual void Flush(int bells) = 0;
  // Lays everything out again at the size the terminal has now and draws it
  // again: after a resize, or (`afterStop`) on coming back from a stop.
  virtual void Repaint(bool afterStop) = 0;
  // Puts the terminal back as the program found it: on the way out.
  virtual void Restore() = 0;

  // Called with the screen model after each update of a full screen.
  virtual void SetUpdateObserver(std::function<void(const Screen&)> /*observer*/) {}

 protected:
  Display(Device& device, const TerminalCapabilities& caps)
      : device_(device), caps_(caps), screen_(device.Size()) {}

  Device& device_;
  const TerminalCapabilities& caps_;
  Screen screen_;
};

// The display for `device`'s streams; `caps` must outlive it.
std::unique_ptr<Display> MakeDisplay(Device& device, const TerminalCapabilities& caps);

}  // namespace morvel::console
