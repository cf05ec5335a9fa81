#pragma once

// Draws the answer line on the terminal when standard output goes elsewhere.
// Nothing is known then of where the terminal's cursor stands, so the line is
// drawn from column 1 of the current row with relative moves only: carriage
// return, line feed (which scrolls the terminal when the line grows past its
// bottom), cursor up, forward and back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

namespace morvel::console {

class InlineRenderer {
 public:
  InlineRenderer(int columns, std::string terminalType);

  // A new line from column 1 of the terminal's current row.
  void Begin(std::string& out);
  // Brings the drawn line to `line` with the cursor at character `cursor`.
  void Show(std::string_view line, std::size_t cursor, CursorShape shape, std::string& out);
  // Enter: column 1 of the row below the cursor.
  void End(std::string& out);

  // Plain attributes, the normal cursor shape, the cursor visible.
  std::string RestoreSequence() const;

 private:
  void MoveTo(std::size_t offset, std::string& out);
  void Put(std::uint8_t ch, std::string& out);

  int columns_;
  std::string terminalType_;
  std::string shown_;
  int row_ = 0;  // rows below the line's first
  int column_ = 0;
  bool pending_ = false;  // the last column was written
  CursorShape shape_ = CursorShape::Overwrite;
  bool shapeSent_ = false;
};

}  // namespace morvel::console
