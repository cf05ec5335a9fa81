/*
 * Writes change only the screen model; the terminal sees them when Flush sends the bytes the
 * renderer works out from that model. Several writes between two flushes therefore go out as one
 * update. Repaint fits model and renderer to the device's present size, then flushes.
 */
#include "console/display/full_screen_display.h"

#include <utility>

namespace morvel::console {

FullScreenDisplay::FullScreenDisplay(Device& device, const TerminalCapabilities& caps)
    : Display(device, caps),
      renderer_(screen_.rows(), screen_.columns(), caps, device.Size().rows) {}

void FullScreenDisplay::Clear() { screen_.Clear(); }

void FullScreenDisplay::Put(std::string_view text, bool checked) {
  if (checked) {
    screen_.WriteItem(text);
  } else {
    screen_.Write(text);
  }
}

void FullScreenDisplay::LineEnd() { screen_.LineEnd(); }

void FullScreenDisplay::BeginAnswerLine() { screen_.BeginAnswerLine(); }

void FullScreenDisplay::ShowAnswerLine(std::string_view line, std::size_t cursor,
                                       CursorShape shape) {
  screen_.ShowAnswerLine(line, cursor, shape);
}

// The text is not needed here: the model holds the line from the last ShowAnswerLine.
void FullScreenDisplay::EndAnswerLine(std::string_view /*line*/) { screen_.EndAnswerLine(); }

void FullScreenDisplay::ToggleLabelRow() { screen_.ToggleLabelRow(); }

void FullScreenDisplay::Flush(int bells) {
  const std::string bytes = renderer_.Update(screen_, bells);
  if (bytes.empty()) return;
  // How to undo the bytes is known before they go: a signal that ends the
  // program while they are being written still puts everything back.
  device_.SetRestoreSequence(renderer_.RestoreSequence());
  device_.WriteDisplay(bytes);
  if (observer_) observer_(screen_);
}

void FullScreenDisplay::Repaint(bool /*afterStop*/) {
  // The model is resized first, because the renderer takes its rows and columns from it.
  screen_.Resize(device_.Size());
  renderer_.Reset(screen_.rows(), screen_.columns(), device_.Size().rows);
  Flush(0);
}

// Bypasses Flush, so model changes not yet flushed are not sent; Console flushes before calling
// this.
void FullScreenDisplay::Restore() { device_.WriteDisplay(renderer_.RestoreSequence()); }

void FullScreenDisplay::SetUpdateObserver(std::function<void(const Screen&)> observer) {
  observer_ = std::move(observer);
}

}  // namespace morvel::console
