#include "console/screen/cursor_shapes.h"

namespace morvel::console {

CursorShapes::CursorShapes(const TerminalCapabilities& caps) : caps_(caps) {
  if (!caps.cursorStyle.empty()) {
    // A low underline for overwrite, so that the insert block is the taller
    // one whatever the terminal's own default shape; 0 is that default.
    overwrite_ = Expand(caps.cursorStyle, 4);
    insert_ = Expand(caps.cursorStyle, 2);
    normal_ = Expand(caps.cursorStyle, 0);
  } else if (!caps.visibleCursor.empty() && caps.visibleCursor != caps.normalCursor) {
    // The "very visible" cursor is the taller one where the terminal has it.
    overwrite_ = caps.normalCursor;
    insert_ = caps.visibleCursor;
    normal_ = caps.normalCursor;
  }
}

void CursorShapes::Show(CursorShape shape, std::string& out) {
  if (sent_ && shape == shape_) return;
  sent_ = true;
  shape_ = shape;
  out += For(shape);
}

void CursorShapes::BackToOverwrite(std::string& out) {
  if (shape_ == CursorShape::Overwrite) return;
  shape_ = CursorShape::Overwrite;
  out += For(shape_);
}

void CursorShapes::CursorShownAgain() {
  if (normal_ == caps_.normalCursor) sent_ = false;
}

void CursorShapes::AppendNormal(std::string& out) const {
  out += caps_.normalCursor;
  if (normal_ != caps_.normalCursor) out += normal_;
}

}  // namespace morvel::console
