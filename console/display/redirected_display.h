#pragma once

// Standard output redirected to a file or a pipe: the dialogue goes to it as
// text with CR LF line ends, and each finished answer line with it. When the
// keyboard is a terminal, the answer line is edited on that terminal, alone
// on its row; otherwise nothing is drawn anywhere.

#include "console/display/stream_display.h"
#include "console/display/with_inline_answer.h"

namespace morvel::console {

class RedirectedDisplay : public StreamDisplay {
 public:
  RedirectedDisplay(Device& device, const TerminalCapabilities& caps);

  void Clear() override;
  void BeginAnswerLine() override {}
  void ShowAnswerLine(std::string_view, std::size_t, CursorShape) override {}
  void EndAnswerLine(std::string_view line) override;
  void Flush(int /*bells*/) override {}
  void Repaint(bool /*afterStop*/) override {}
  void Restore() override {}

 private:
  void Emit(std::string_view bytes) override { device_.WriteOutput(bytes); }
};

// The same, with the answer line drawn on the keyboard's terminal.
class RedirectedWithAnswerLine final : public WithInlineAnswer<RedirectedDisplay> {
 public:
  RedirectedWithAnswerLine(Device& device, const TerminalCapabilities& caps);

  void BeginAnswerLine() override;
  void EndAnswerLine(std::string_view line) override;
  void Repaint(bool afterStop) override;
  void Restore() override;
};

}  // namespace morvel::console
