#include "console/display/redirected_display.h"

namespace morvel::console {

RedirectedDisplay::RedirectedDisplay(Device& device, const TerminalCapabilities& caps)
    : StreamDisplay(device, caps) {}

void RedirectedDisplay::Clear() { screen_.Clear(); }

void RedirectedDisplay::EndAnswerLine(std::string_view line) {
  // The output receives the finished line and a line end.
  Put(line, false);
  LineEnd();
}

RedirectedWithAnswerLine::RedirectedWithAnswerLine(Device& device, const TerminalCapabilities& caps)
    : WithInlineAnswer(device, caps) {}

void RedirectedWithAnswerLine::BeginAnswerLine() {
  // The question went to the output: the line has its row to itself.
  answer_.Begin();
}

void RedirectedWithAnswerLine::EndAnswerLine(std::string_view line) {
  answer_.End();
  RedirectedDisplay::EndAnswerLine(line);
}

void RedirectedWithAnswerLine::Repaint(bool afterStop) {
  // The output keeps the width of its fit check; only the line is redrawn.
  RedrawAnswerLine(afterStop);
}

void RedirectedWithAnswerLine::Restore() {
  answer_.LeaveBelow();
  answer_.Flush(device_, 0, false);
  device_.WriteDisplay(answer_.RestoreSequence(false));
}

}  // namespace morvel::console
