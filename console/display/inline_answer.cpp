#include "console/display/inline_answer.h"

namespace morvel::console {

InlineAnswer::InlineAnswer(int columns, const TerminalCapabilities& caps)
    : renderer_(columns, caps) {}

void InlineAnswer::Started() {
  answering_ = true;
  line_.clear();
  cursor_ = 0;
  shape_ = CursorShape::Overwrite;
}

void InlineAnswer::Begin(std::string& out) {
  Started();
  renderer_.Begin(out);
}

void InlineAnswer::BeginAfter(std::string_view before, std::string& out) {
  Started();
  renderer_.BeginAfter(before, out);
}

void InlineAnswer::Show(std::string_view line, std::size_t cursor, CursorShape shape,
                        std::string& out) {
  renderer_.Show(line, cursor, shape, out);
  line_.assign(line);
  cursor_ = cursor;
  shape_ = shape;
}

void InlineAnswer::End(std::string& out) {
  answering_ = false;
  renderer_.End(out);
}

void InlineAnswer::Redraw(int columns, bool afterStop, std::string& out) {
  if (!answering_) return;
  renderer_.Restart(columns, !afterStop, out);
  renderer_.Show(line_, cursor_, shape_, out);
}

}  // namespace morvel::console
