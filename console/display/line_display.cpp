#include "console/display/line_display.h"

namespace morvel::console {

LineDisplay::LineDisplay(Device& device, const TerminalCapabilities& caps)
    : WithInlineAnswer(device, caps) {}

void LineDisplay::Clear() {
  screen_.Clear();
  answer_.Queue(caps_.clearScreen);
}

void LineDisplay::BeginAnswerLine() {
  // The line starts after what the current row shows.
  const Cell* row = screen_.row(screen_.cursorRow());
  std::string before;
  for (int i = 0; i < screen_.cursorColumn(); ++i) before += static_cast<char>(row[i].ch);
  answer_.BeginAfter(before);
}

void LineDisplay::EndAnswerLine(std::string_view line) {
  // The line is on the terminal already; the model follows the column.
  answer_.End();
  screen_.Write(line);
  screen_.LineEnd();
}

void LineDisplay::Repaint(bool afterStop) {
  // The output goes to this terminal: its width is the fit check's.
  screen_.Resize(device_.Size());
  RedrawAnswerLine(afterStop);
}

void LineDisplay::Restore() { device_.WriteDisplay(answer_.RestoreSequence(WithinRow())); }

}  // namespace morvel::console
