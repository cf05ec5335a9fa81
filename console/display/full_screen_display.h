#pragma once

// A terminal with cursor addressing: every write lands in the screen model,
// and the renderer brings the terminal in line with it on each flush.

#include "console/display/display.h"
#include "console/screen/renderer.h"

namespace morvel::console {

class FullScreenDisplay final : public Display {
 public:
  FullScreenDisplay(Device& device, const TerminalCapabilities& caps);

  void Clear() override;
  void Put(std::string_view text, bool checked) override;
  void LineEnd() override;
  void BeginAnswerLine() override;
  void ShowAnswerLine(std::string_view line, std::size_t cursor, CursorShape shape) override;
  void EndAnswerLine(std::string_view line) override;
  void ToggleLabelRow() override;
  void Flush(int bells) override;
  void Repaint(bool afterStop) override;
  void Restore() override;
  void SetUpdateObserver(std::function<void(const Screen&)> observer) override;

 private:
  Renderer renderer_;
  std::function<void(const Screen&)> observer_;
};

}  // namespace morvel::console
