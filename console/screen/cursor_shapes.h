#pragma once

// The cursor's shape on the terminal, for both renderers: the sequences that
// show each shape, which one the terminal was last sent, and what gives it
// its own shape back on the way out.

#include <string>

#include "console/screen/capabilities.h"
#include "console/screen/cursor_shape.h"

namespace morvel::console {

class CursorShapes {
 public:
  // `caps` must outlive it.
  explicit CursorShapes(const TerminalCapabilities& caps);

  // Shows `shape`, unless the terminal is known to show it already.
  void Show(CursorShape shape, std::string& out);
  // Back to the overwrite shape, where another was shown.
  void BackToOverwrite(std::string& out);
  // The cursor was shown again: on a terminal where that is also how it
  // gets its normal shape back, the shape is no longer known.
  void CursorShownAgain();
  // Nothing is known of what the terminal shows: the next Show sends.
  void Forget() { sent_ = false; }

  // The cursor visible in the terminal's own shape: the end of every way out.
  void AppendNormal(std::string& out) const;

 private:
  const std::string& For(CursorShape shape) const {
    return shape == CursorShape::Insert ? insert_ : overwrite_;
  }

  const TerminalCapabilities& caps_;
  // Each shape's sequence, and the one that gives the terminal its own shape
  // back; all empty when it has no control for the shape.
  std::string overwrite_;
  std::string insert_;
  std::string normal_;
  CursorShape shape_ = CursorShape::Overwrite;
  bool sent_ = false;
};

}  // namespace morvel::console
