#include "console/screen/screen.h"

#include <algorithm>
#include <string>

namespace morvel::console {
namespace {

constexpr int kMaxRows = 512;
constexpr int kMaxColumns = 1024;

ScreenSize Clamped(ScreenSize size) {
  return {std::clamp(size.rows, 2, kMaxRows), std::clamp(size.columns, 1, kMaxColumns)};
}

}  // namespace

Screen::Screen(ScreenSize size)
    : rows_(Clamped(size).rows),
      columns_(Clamped(size).columns),
      cells_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_)) {}

void Screen::Resize(ScreenSize size) {
  ++clears_;
  const ScreenSize clamped = Clamped(size);
  if (clamped.rows == rows_ && clamped.columns == columns_) return;

  const std::vector<Cell> old = std::move(cells_);
  const int oldColumns = columns_;
  rows_ = clamped.rows;
  columns_ = clamped.columns;
  cells_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), Cell{});

  // The rows worth keeping: those above the answer line, or up to the cursor.
  const bool editing = answerActive_;
  const int history = editing ? std::max(anchorRow_, 0) : row_ + 1;
  // Room for them, leaving the answer line's first row.
  const int room = std::max(editing ? textRows() - 1 : textRows(), 0);
  const int kept = std::min(history, room);
  const int width = std::min(oldColumns, columns_);
  for (int r = 0; r < kept; ++r) {
    const auto from = old.begin() + static_cast<std::ptrdiff_t>((history - kept + r) * oldColumns);
    std::copy(from, from + width, cells_.begin() + static_cast<std::ptrdiff_t>(Index(r, 0)));
  }

  if (editing) {
    if (anchorPrefix_.size() > static_cast<std::size_t>(columns_)) {
      anchorPrefix_.resize(static_cast<std::size_t>(columns_));
    }
    anchorRow_ = kept;
    anchorColumn_ = static_cast<int>(anchorPrefix_.size());
    shownLength_ = 0;
    ShowAnswerLine(answerText_, answerCursor_, shape_);
  } else {
    row_ = std::max(kept - 1, 0);
    column_ = std::min(column_, columns_);
  }
  if (labelRow_) DrawLabelRow();
}

void Screen::Clear() {
  std::fill(cells_.begin(), cells_.end(), Cell{});
  row_ = 0;
  column_ = 0;
  EndEditing();
  ++clears_;
  if (labelRow_) DrawLabelRow();
}

bool Screen::Fits(std::size_t length) const {
  return length == 0 || column_ == 0 || length <= static_cast<std::size_t>(columns_ - column_);
}

void Screen::WriteItem(std::string_view text) {
  if (!Fits(text.size())) LineEnd();
  Write(text);
}

void Screen::Write(std::string_view text) {
  EndEditing();
  for (char c : text) {
    if (column_ == columns_) NextRow();
    CellAt(row_, column_) = Cell{static_cast<std::uint8_t>(c), CellStyle::Text};
    ++column_;
  }
}

void Screen::LineEnd() {
  EndEditing();
  NextRow();
}

void Screen::EndEditing() {
  // Output after an answer line (the break report) shows the normal cursor.
  answerActive_ = false;
  shape_ = CursorShape::Overwrite;
}

void Screen::NextRow() {
  if (row_ >= textRows() - 1) {
    ScrollText(1);
  } else {
    ++row_;
  }
  column_ = 0;
}

void Screen::BlankRow(int r) {
  std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(Index(r, 0)), columns_, Cell{});
}

void Screen::ScrollText(int count) {
  const int text = textRows();
  count = std::min(count, text);
  if (count <= 0) return;
  std::copy(cells_.begin() + static_cast<std::ptrdiff_t>(Index(count, 0)),
            cells_.begin() + static_cast<std::ptrdiff_t>(Index(text, 0)), cells_.begin());
  for (int r = text - count; r < text; ++r) BlankRow(r);
  scrolls_ += static_cast<std::uint64_t>(count);
}

void Screen::BeginAnswerLine() {
  answerActive_ = true;
  anchorRow_ = row_;
  anchorColumn_ = column_;
  shownLength_ = 0;
  anchorPrefix_.assign(row(row_), row(row_) + std::min(column_, columns_));
}

int Screen::LineRow(std::size_t offset) const {
  return anchorRow_ + static_cast<int>((static_cast<std::size_t>(anchorColumn_) + offset) /
                                       static_cast<std::size_t>(columns_));
}

int Screen::LineColumn(std::size_t offset) const {
  return static_cast<int>((static_cast<std::size_t>(anchorColumn_) + offset) %
                          static_cast<std::size_t>(columns_));
}

void Screen::ShowAnswerLine(std::string_view line, std::size_t cursor, CursorShape shape) {
  if (!answerActive_) BeginAnswerLine();
  cursor = std::min(cursor, line.size());
  const int text = textRows();

  // The rows the line needs now, counted from its anchor row.
  const int cursorRows = LineRow(cursor) - anchorRow_;
  const int lastRows = line.empty() ? 0 : LineRow(line.size() - 1) - anchorRow_;
  const int needed = std::max(cursorRows, lastRows) + 1;

  const int oldAnchor = anchorRow_;
  if (needed <= text) {
    // The whole line fits: scroll just enough to show its last row, and
    // bring it back to the top if a taller version had pushed it above.
    const int bottom = anchorRow_ + needed - 1;
    if (bottom > text - 1) {
      ScrollText(bottom - (text - 1));
      anchorRow_ -= bottom - (text - 1);
    }
    if (anchorRow_ < 0) anchorRow_ = 0;
  } else {
    // Taller than the text area: the window follows the cursor.
    const int cursorRow = anchorRow_ + cursorRows;
    if (cursorRow > text - 1) {
      const int up = cursorRow - (text - 1);
      ScrollText(up);
      anchorRow_ -= up;
    } else if (cursorRow < 0) {
      anchorRow_ -= cursorRow;
    }
  }
  // Rows the line left by moving down show nothing of what was there.
  for (int r = std::max(oldAnchor, 0); r < std::min(anchorRow_, text); ++r) BlankRow(r);

  if (anchorRow_ >= 0 && anchorRow_ < text) {
    for (std::size_t c = 0; c < anchorPrefix_.size(); ++c) {
      CellAt(anchorRow_, static_cast<int>(c)) = anchorPrefix_[c];
    }
  }
  const std::size_t span = std::max(line.size(), shownLength_);
  for (std::size_t i = 0; i < span; ++i) {
    const int r = LineRow(i);
    if (r < 0) continue;
    if (r >= text) break;
    CellAt(r, LineColumn(i)) =
        i < line.size() ? Cell{static_cast<std::uint8_t>(line[i]), CellStyle::Text} : Cell{};
  }
  shownLength_ = line.size();
  answerText_.assign(line);
  answerCursor_ = cursor;
  row_ = LineRow(cursor);
  column_ = LineColumn(cursor);
  shape_ = shape;
}

void Screen::EndAnswerLine() {
  answerActive_ = false;
  shape_ = CursorShape::Overwrite;
  NextRow();
}

void Screen::ToggleLabelRow() {
  labelRow_ = !labelRow_;
  if (labelRow_) {
    DrawLabelRow();
  } else {
    BlankRow(rows_ - 1);
  }
}

void Screen::DrawLabelRow() {
  const std::vector<Cell> label = LabelRowCells(columns_);
  std::copy(label.begin(), label.end(),
            cells_.begin() + static_cast<std::ptrdiff_t>(Index(rows_ - 1, 0)));
}

std::vector<Cell> LabelRowCells(int columns) {
  std::vector<Cell> cells(static_cast<std::size_t>(std::max(columns, 0)));
  const int field = std::max(columns / 10, 1);
  int at = 0;
  for (int key = 1; key <= 10 && at < columns; ++key) {
    const std::string number = std::to_string(key);
    const int start = at;
    for (char digit : number) {
      if (at >= columns) break;
      cells[static_cast<std::size_t>(at++)] =
          Cell{static_cast<std::uint8_t>(digit), CellStyle::Text};
    }
    // The label field fills the rest of the slot but one blank.
    while (at < start + field - 1 && at < columns) {
      cells[static_cast<std::size_t>(at++)] = Cell{' ', CellStyle::Label};
    }
    at = std::max(at + 1, start + field);
  }
  return cells;
}

}  // namespace morvel::console
