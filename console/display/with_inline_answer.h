#pragma once

// What the displays that draw the answer line where it stands (InlineAnswer)
// share, whatever stream the rest of the dialogue goes to: the line display,
// and the redirected display with the keyboard's terminal. `Stream` is the
// display they are besides that.

#include <cstddef>
#include <string_view>

#include "console/display/inline_answer.h"

namespace morvel::console {

template <class Stream>
class WithInlineAnswer : public Stream {
 public:
  void ShowAnswerLine(std::string_view line, std::size_t cursor, CursorShape shape) override {
    answer_.Show(line, cursor, shape);
  }
  void Flush(int bells) override { answer_.Flush(this->device_, bells, WithinRow()); }

 protected:
  WithInlineAnswer(Device& device, const TerminalCapabilities& caps)
      : Stream(device, caps), answer_(this->screen_.columns(), caps) {}

  // Whether the cursor stands within a row when no answer line is being
  // edited: where the dialogue's text goes to this terminal too, it may.
  virtual bool WithinRow() const { return false; }

  // The line being edited, if any, drawn again at the terminal's width now,
  // and sent: after a resize, or (`afterStop`) on coming back from a stop.
  void RedrawAnswerLine(bool afterStop) {
    answer_.Redraw(this->device_.Size().columns, afterStop);
    Flush(0);
  }

  InlineAnswer answer_;
};

}  // namespace morvel::console
