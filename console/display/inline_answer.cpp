/*
 * Bytes for the terminal gather in pending_ in call order until Flush writes them. The line last
 * shown is kept with its cursor and shape, so LeaveBelow and Redraw can draw it again without the
 * caller. Both do nothing unless a line is being edited.
 */
#include "console/display/inline_answer.h"

namespace morvel::console {

InlineAnswer::InlineAnswer(int columns, const TerminalCapabilities& caps)
    : caps_(caps), renderer_(columns, caps) {}

void InlineAnswer::Started() {
  answering_ = true;
  line_.clear();
  cursor_ = 0;
  shape_ = CursorShape::Overwrite;
}

void InlineAnswer::Begin() {
  Started();
  renderer_.Begin(pending_);
}

void InlineAnswer::BeginAfter(std::string_view before) {
  Started();
  renderer_.BeginAfter(before, pending_);
}

void InlineAnswer::Show(std::string_view line, std::size_t cursor, CursorShape shape) {
  renderer_.Show(line, cursor, shape, pending_);
  line_.assign(line);
  cursor_ = cursor;
  shape_ = shape;
}

void InlineAnswer::End() {
  answering_ = false;
  renderer_.End(pending_);
}

void InlineAnswer::LeaveBelow() {
  if (!answering_) return;
  // The cursor goes to the line's end first: "abc" with the cursor at 1 is shown with it at 3
  // before End.
  renderer_.Show(line_, line_.size(), shape_, pending_);
  End();
}

void InlineAnswer::Redraw(int columns, bool afterStop) {
  if (!answering_) return;
  renderer_.Restart(columns, !afterStop, pending_);
  renderer_.Show(line_, cursor_, shape_, pending_);
}

void InlineAnswer::Flush(Device& device, int bells, bool withinRow) {
  // Bells join the queue, so they follow the text already in it.
  for (; bells > 0; --bells) pending_ += caps_.bell;
  if (pending_.empty()) return;
  // The undo is known before the bytes go (see FullScreenDisplay::Flush).
  device.SetRestoreSequence(renderer_.RestoreSequence(withinRow));
  device.WriteDisplay(pending_);
  pending_.clear();
}

}  // namespace morvel::console
