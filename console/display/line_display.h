#pragma once

// A terminal without cursor addressing (a dumb terminal, an editor's shell
// buffer): the dialogue goes to it line by line, and the answer line is drawn
// where it stands, in order with the rest, with nothing but the controls the
// terminal's entry names.

#include "console/display/inline_answer.h"
#include "console/display/stream_display.h"

namespace morvel::console {

class LineDisplay final : public StreamDisplay {
 public:
  LineDisplay(Device& device, const TerminalCapabilities& caps);

  void Clear() override;
  void BeginAnswerLine() override;
  void ShowAnswerLine(std::string_view line, std::size_t cursor, CursorShape shape) override;
  void EndAnswerLine(std::string_view line) override;
  void Flush(int bells) override;
  void Repaint(bool afterStop) override;
  void Restore() override;

 private:
  void Emit(std::string_view bytes) override { answer_.Queue(bytes); }
  // Whether the dialogue's text left the cursor within a row.
  bool WithinRow() const { return screen_.cursorColumn() != 0; }

  InlineAnswer answer_;
};

}  // namespace morvel::console
