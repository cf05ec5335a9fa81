#pragma once

// The answer line where nothing else of the screen is drawn: the inline
// renderer, and the line as last shown, so that it can be drawn again after
// a resize or a stop.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/screen/capabilities.h"
#include "console/screen/cursor_shape.h"
#include "console/screen/inline_renderer.h"

namespace morvel::console {

class InlineAnswer {
 public:
  // `caps` must outlive it.
  InlineAnswer(int columns, const TerminalCapabilities& caps);

  // A line from column 1 of the terminal's current row.
  void Begin(std::string& out);
  // A line right after `before`, which the current row shows from column 1.
  void BeginAfter(std::string_view before, std::string& out);
  void Show(std::string_view line, std::size_t cursor, CursorShape shape, std::string& out);
  void End(std::string& out);
  // Draws the line being edited, if any, again at `columns`: after a resize,
  // or (`afterStop`) on coming back from a stop.
  void Redraw(int columns, bool afterStop, std::string& out);

  std::string RestoreSequence() const { return renderer_.RestoreSequence(); }

 private:
  void Started();

  InlineRenderer renderer_;
  bool answering_ = false;
  std::string line_;
  std::size_t cursor_ = 0;
  CursorShape shape_ = CursorShape::Overwrite;
};

}  // namespace morvel::console
