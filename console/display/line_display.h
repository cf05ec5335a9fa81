#pragma once

// A terminal without cursor addressing (a dumb terminal, an editor's shell
// buffer): the dialogue goes to it line by line, and the answer line is drawn
// where it stands, in order with the rest, with nothing but the controls the
// terminal's entry names.

#include "console/display/stream_display.h"
#include "console/display/with_inline_answer.h"

namespace morvel::console {

class LineDisplay final : public WithInlineAnswer<StreamDisplay> {
 public:
  LineDisplay(Device& device, const TerminalCapabilities& caps);

  void Clear() override;
  void BeginAnswerLine() override;
  void EndAnswerLine(std::string_view line) override;
  void Repaint(bool afterStop) override;
  void Restore() override;

 private:
  void Emit(std::string_view bytes) override { answer_.Queue(bytes); }
  // Whether the dialogue's text left the cursor within a row.
  bool WithinRow() const override { return screen_.cursorColumn() != 0; }
};

}  // namespace morvel::console
