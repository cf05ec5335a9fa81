#pragma once

// The answer line where nothing else of the screen is drawn: the inline
// renderer, the line as last shown, so that it can be drawn again after a
// resize or a stop, and the bytes for the terminal not yet written.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/screen/capabilities.h"
#include "console/screen/cursor_shape.h"
#include "console/screen/inline_renderer.h"
#include "console/terminal/device.h"

namespace morvel::console {

class InlineAnswer {
 public:
  // `caps` must outlive it.
  InlineAnswer(int columns, const TerminalCapabilities& caps);

  // A line from column 1 of the terminal's current row.
  void Begin();
  // A line right after `before`, which the current row shows from column 1.
  void BeginAfter(std::string_view before);
  void Show(std::string_view line, std::size_t cursor, CursorShape shape);
  void End();
  // The program ends with the line unfinished (a break): the cursor goes
  // below the line's end, so that what the terminal shows next starts a row
  // of its own. Nothing when no line is being edited.
  void LeaveBelow();
  // Draws the line being edited, if any, again at `columns`: after a resize,
  // or (`afterStop`) on coming back from a stop.
  void Redraw(int columns, bool afterStop);

  // Other bytes for the terminal, in order with the line's; text written
  // while a line is edited follows it where the cursor stands (the break
  // report), and the line is no longer drawn.
  void Queue(std::string_view bytes) {
    answering_ = false;
    renderer_.Interrupt();
    pending_ += bytes;
  }
  // Writes what is queued, then `bells` rings, to `device`'s display;
  // `withinRow` as for RestoreSequence.
  void Flush(Device& device, int bells, bool withinRow);
  // See InlineRenderer::RestoreSequence: `withinRow` when text other than the
  // line stands left of the cursor on its row.
  std::string RestoreSequence(bool withinRow) const { return renderer_.RestoreSequence(withinRow); }

 private:
  void Started();

  const TerminalCapabilities& caps_;
  InlineRenderer renderer_;
  std::string pending_;
  bool answering_ = false;
  std::string line_;
  std::size_t cursor_ = 0;
  CursorShape shape_ = CursorShape::Overwrite;
};

}  // namespace morvel::console
