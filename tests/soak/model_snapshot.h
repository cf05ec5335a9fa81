#pragma once

// A picture of the console's screen model as text, so that a test build of
// the program can hand what it means the terminal to show to the program
// that drives it. One snapshot:
//
//   snapshot <sequence> <rows> <columns> <cursor row> <cursor column> <label row 0|1> <shape 0|1>
//   <one line per row: two hex digits per cell, a blank, one style digit per cell>
//   end
//
// The cursor column is the model's own, so it equals the number of columns
// while a wrap is pending; the shape is 1 for the insert-mode cursor.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::console {
class Screen;
}

namespace morvel::soak {

struct ModelSnapshot {
  std::uint64_t sequence = 0;
  int rows = 0;
  int columns = 0;
  int cursorRow = 0;
  int cursorColumn = 0;
  bool labelRow = false;
  bool insertShape = false;
  std::vector<std::uint8_t> cells;   // rows x columns bytes
  std::vector<std::uint8_t> styles;  // 0 text, 1 label

  std::uint8_t At(int row, int column) const {
    return cells[static_cast<std::size_t>(row * columns + column)];
  }
  bool LabelStyleAt(int row, int column) const {
    return styles[static_cast<std::size_t>(row * columns + column)] != 0;
  }
  // The cursor as a terminal shows it: in the last column while a wrap is
  // pending.
  int ShownCursorColumn() const { return cursorColumn < columns ? cursorColumn : columns - 1; }
  // The text rows' bytes from the top up to the cursor, rows joined without
  // separators: what the dialogue has written and the user typed, in order.
  std::string TextBeforeCursor() const;
};

std::string EncodeSnapshot(const console::Screen& screen, std::uint64_t sequence);

// Takes the snapshot stream in pieces as they are read and keeps the latest
// complete snapshot.
class SnapshotStream {
 public:
  void Feed(std::string_view bytes);
  const std::optional<ModelSnapshot>& Latest() const { return latest_; }
  std::uint64_t Count() const { return count_; }
  // Set when a snapshot could not be read: the stream is not what was
  // expected, and nothing after it is believed.
  const std::string& Error() const { return error_; }

 private:
  bool ParseOne(std::string_view text);

  std::string buffer_;
  std::optional<ModelSnapshot> latest_;
  std::uint64_t count_ = 0;
  std::string error_;
};

}  // namespace morvel::soak
